"""Prints what a test needs to know of an .xlsx workbook as JSON, read with openpyxl.

Usage: xlsxdump.py book.xlsx
{"sheets": [...], "cells": {"A1": value}, "styles": {"A1": [font, size, bold, halign, valign]},
 "merges": ["A1:A8"], "widths": {"A": 18.7}, "colfonts": {"A": font}}
"""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = {"sheets": book.sheetnames, "cells": {}, "styles": {}, "merges": [], "widths": {}, "colfonts": {}}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        out["cells"][cell.coordinate] = cell.value
        out["styles"][cell.coordinate] = [cell.font.name, cell.font.sz, bool(cell.font.b),
                                          cell.alignment.horizontal, cell.alignment.vertical]
out["merges"] = sorted(str(r) for r in sheet.merged_cells.ranges)
for dim in sheet.column_dimensions.values():
    if dim.min is None:
        continue
    for index in range(dim.min, dim.max + 1):
        letter = get_column_letter(index)
        if dim.customWidth:
            out["widths"][letter] = dim.width
        out["colfonts"][letter] = dim.font.name if dim.font is not None else None
json.dump(out, sys.stdout, ensure_ascii=False)
