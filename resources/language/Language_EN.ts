<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QueltInfomation</name>
    <message>
        <source>关于软件</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Quelt 网络配置工具</source>
        <translation>Quelt Network Configuration Tool</translation>
    </message>
    <message>
        <source>作者：Quelt 开源开发团队</source>
        <translation>Author: the Quelt open-source team</translation>
    </message>
    <message>
        <source>服务热线：000-0000-0000</source>
        <translation>Hotline: 000-0000-0000</translation>
    </message>
    <message>
        <source>技术支持邮箱：support@example.invalid</source>
        <translation>Support mailbox: support@example.invalid</translation>
    </message>
    <message>
        <source>地址：示例市示例区示例路 1 号</source>
        <translation>Address: 1 Example Road, Example District, Example City</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://www.example.invalid/&quot;&gt;访问官方网站，获取更多资源与产品&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;https://www.example.invalid/&quot;&gt;Visit our web site for more resources and products&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Quelt 公司 版权所有</source>
        <translation>Quelt. All rights reserved.</translation>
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
        <translation>Form</translation>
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
    <name>firstReadPage</name>
    <message>
        <source>自动更新</source>
        <translation>Automatic Update</translation>
    </message>
    <message>
        <source>同意自动更新</source>
        <translation>Agree to automatic updates</translation>
    </message>
    <message>
        <source>拒绝自动更新</source>
        <translation>Refuse automatic updates</translation>
    </message>
</context>
<context>
    <name>interConfig</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>串口搜索配置</source>
        <translation>Serial search settings</translation>
    </message>
    <message>
        <source>串口号:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>数据位:</source>
        <translation>Data bits:</translation>
    </message>
    <message>
        <source>停止位:</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>校验位:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>超时时间</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>地址段搜索</source>
        <translation>Address range search</translation>
    </message>
    <message>
        <source>固定地址搜索</source>
        <translation>Fixed address search</translation>
    </message>
    <message>
        <source>网络搜索设置</source>
        <translation>Network search settings</translation>
    </message>
    <message>
        <source>指定设备IP地址</source>
        <translation>Device IP address</translation>
    </message>
    <message>
        <source>全地址搜索</source>
        <translation>Search all addresses</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>设备接口配置</source>
        <translation>Device interface settings</translation>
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
