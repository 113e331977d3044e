#!/usr/bin/python3
"""A Modbus RTU server from pymodbus on one end of a serial line, for the serial link tests.

Usage: rtu_peer.py PORT
Unit 1 serves holding and input registers 0..99 holding 1..100, coils and discrete inputs
alternating on/off from address 0; other unit ids get no answer. Prints "ready" once listening.
"""
import asyncio
import logging
import sys

from pymodbus.datastore import ModbusServerContext, ModbusSlaveContext, ModbusSequentialDataBlock
from pymodbus.server import StartAsyncSerialServer
from pymodbus.framer.rtu_framer import ModbusRtuFramer


async def main(port):
    regs = list(range(1, 101))
    bits = [i % 2 == 0 for i in range(100)]
    # pymodbus blocks are addressed from 1 by default; zero_mode makes address 0 the first value.
    unit = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, bits),
        co=ModbusSequentialDataBlock(0, bits),
        hr=ModbusSequentialDataBlock(0, regs),
        ir=ModbusSequentialDataBlock(0, regs),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={1: unit}, single=False)
    server = await StartAsyncSerialServer(
        context=context, framer=ModbusRtuFramer, port=port, baudrate=9600,
        ignore_missing_slaves=True, defer_start=True)
    await server.start()
    print("ready", flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    logging.basicConfig(level=logging.CRITICAL)
    asyncio.run(main(sys.argv[1]))
