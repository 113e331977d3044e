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
    <message>
        <source>搜索中...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>当前设备参数上载进度%1%</source>
        <translation>Current device parameter upload %1%</translation>
    </message>
    <message>
        <source>总进度0/%1</source>
        <translation>Total progress 0/%1</translation>
    </message>
    <message>
        <source>加载从站%1/%2</source>
        <translation>Loading slaves %1/%2</translation>
    </message>
    <message>
        <source>加载从站0/%1</source>
        <translation>Loading slaves 0/%1</translation>
    </message>
    <message>
        <source>总进度%1/%2</source>
        <translation>Total progress %1/%2</translation>
    </message>
    <message>
        <source>用户取消操作</source>
        <translation>Operation cancelled by the user</translation>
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
