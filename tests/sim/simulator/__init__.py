"""The module simulator's parts, one concern a module (README.md beside this folder lists them);
modsim.py builds them from a fixture and runs them.

Standard library only, and written from the protocol description alone: nothing here is shared
with the program under test.
"""
