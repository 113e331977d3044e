<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>QueltInfomation</name>
    <message>
        <source>关于软件</source>
        <translation>关于软件</translation>
    </message>
    <message>
        <source>Quelt 网络配置工具</source>
        <translation>Quelt 网络配置工具</translation>
    </message>
    <message>
        <source>作者：Quelt 开源开发团队</source>
        <translation>作者：Quelt 开源开发团队</translation>
    </message>
    <message>
        <source>服务热线：000-0000-0000</source>
        <translation>服务热线：000-0000-0000</translation>
    </message>
    <message>
        <source>技术支持邮箱：support@example.invalid</source>
        <translation>技术支持邮箱：support@example.invalid</translation>
    </message>
    <message>
        <source>地址：示例市示例区示例路 1 号</source>
        <translation>地址：示例市示例区示例路 1 号</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://www.example.invalid/&quot;&gt;访问官方网站，获取更多资源与产品&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;https://www.example.invalid/&quot;&gt;访问官方网站，获取更多资源与产品&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Quelt 公司 版权所有</source>
        <translation>Quelt 公司 版权所有</translation>
    </message>
    <message>
        <source>Copyright © 2020-2024 Quelt. All Rights Reserved.</source>
        <translation>Copyright © 2020-2024 Quelt. All Rights Reserved.</translation>
    </message>
</context>
<context>
    <name>VModebusCmdItem</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Form</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>0001020304</source>
        <translation>0001020304</translation>
    </message>
</context>
<context>
    <name>deviceBar</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Form</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>重启设备</translation>
    </message>
    <message>
        <source>恢复出厂</source>
        <translation>恢复出厂</translation>
    </message>
    <message>
        <source>自动协商</source>
        <translation>自动协商</translation>
    </message>
    <message>
        <source>导出地址表</source>
        <translation>导出地址表</translation>
    </message>
    <message>
        <source>同时重启主机与从机</source>
        <translation>同时重启主机与从机</translation>
    </message>
    <message>
        <source>主机与从机都将恢复默认参数</source>
        <translation>主机与从机都将恢复默认参数</translation>
    </message>
</context>
<context>
    <name>deviceSerchProcessView</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Form</translation>
    </message>
    <message>
        <source>搜索中...</source>
        <translation>搜索中...</translation>
    </message>
    <message>
        <source>当前设备参数上载进度%1%</source>
        <translation>当前设备参数上载进度%1%</translation>
    </message>
    <message>
        <source>总进度0/%1</source>
        <translation>总进度0/%1</translation>
    </message>
    <message>
        <source>加载从站%1/%2</source>
        <translation>加载从站%1/%2</translation>
    </message>
    <message>
        <source>加载从站0/%1</source>
        <translation>加载从站0/%1</translation>
    </message>
    <message>
        <source>总进度%1/%2</source>
        <translation>总进度%1/%2</translation>
    </message>
    <message>
        <source>用户取消操作</source>
        <translation>用户取消操作</translation>
    </message>
</context>
<context>
    <name>firstReadPage</name>
    <message>
        <source>自动更新</source>
        <translation>自动更新</translation>
    </message>
    <message>
        <source>同意自动更新</source>
        <translation>同意自动更新</translation>
    </message>
    <message>
        <source>拒绝自动更新</source>
        <translation>拒绝自动更新</translation>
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
        <translation>日志输出</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>信息</translation>
    </message>
</context>
</TS>
