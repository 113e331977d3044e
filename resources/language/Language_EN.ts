<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>deviceBar</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>Reboot</translation>
    </message>
    <message>
        <source>恢复出厂</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>自动协商</source>
        <translation>Auto-negotiate</translation>
    </message>
    <message>
        <source>导出地址表</source>
        <translation>Export address table</translation>
    </message>
    <message>
        <source>同时重启主机与从机</source>
        <translation>Reboots the master and its extension boards</translation>
    </message>
    <message>
        <source>主机与从机都将恢复默认参数</source>
        <translation>The master and its extension boards return to their default parameters</translation>
    </message>
</context>
<context>
    <name>deviceSerchProcessView</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>logoOutput</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>日志输出</source>
        <translation>Log output</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Message</translation>
    </message>
</context>
</TS>
