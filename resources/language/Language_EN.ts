<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CtmCtr_AnalogInput</name>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>CtmCtr_AnalogOutput</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>AO-1</source>
        <translation>AO-1</translation>
    </message>
    <message>
        <source>归零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source> mA</source>
        <translation> mA</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
</context>
<context>
    <name>CtmCtr_CoilControl</name>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>CtmCtr_DiscreteInput</name>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>HttpDownloader</name>
    <message>
        <source>已下载:%1%</source>
        <translation>downloaded：%1%</translation>
    </message>
    <message>
        <source>downloaded：%1%</source>
        <translation>downloaded：%1%</translation>
    </message>
    <message>
        <source>downloaded:%1%</source>
        <translation>downloaded:%1%</translation>
    </message>
    <message>
        <source>下载发生错误，请重试！</source>
        <translation>Download error occurred, please try again!</translation>
    </message>
    <message>
        <source>Download error occurred, please try again!</source>
        <translation>Download error occurred, please try again!</translation>
    </message>
    <message>
        <source>主机固件下载成功</source>
        <translation>The host firmware is downloaded successfully</translation>
    </message>
    <message>
        <source>The host firmware is downloaded successfully</source>
        <translation>The host firmware is downloaded successfully</translation>
    </message>
    <message>
        <source>主机固件下载失败,请检查网络和保存路径</source>
        <translation>Failed to download the host firmware,Check the network and save path</translation>
    </message>
    <message>
        <source>Failed to download the host firmware,Check the network and save path</source>
        <translation>Failed to download the host firmware,Check the network and save path</translation>
    </message>
    <message>
        <source>从机固件下载成功</source>
        <translation>The slave firmware is downloaded successfully</translation>
    </message>
    <message>
        <source>The slave firmware is downloaded successfully</source>
        <translation>The slave firmware is downloaded successfully</translation>
    </message>
    <message>
        <source>从机固件下载失败,请检查网络和保存路径</source>
        <translation>Failed to download the slave firmware,Check the network and save path</translation>
    </message>
    <message>
        <source>Failed to download the slave firmware,Check the network and save path</source>
        <translation>Failed to download the slave firmware,Check the network and save path</translation>
    </message>
    <message>
        <source>上位机新版本下载成功</source>
        <translation>The new version of the upper computer is downloaded successfully</translation>
    </message>
    <message>
        <source>The new version of the upper computer is downloaded successfully</source>
        <translation>The new version of the upper computer is downloaded successfully</translation>
    </message>
    <message>
        <source>上位机新版本下载失败,请检查网络和保存路径</source>
        <translation>New PC version download failed, please check the network and save path</translation>
    </message>
    <message>
        <source>New PC version download failed, please check the network and save path</source>
        <translation>New PC version download failed, please check the network and save path</translation>
    </message>
    <message>
        <source>最新版本上位机下载成功</source>
        <translation>downloaded successfully</translation>
    </message>
    <message>
        <source>downloaded successfully</source>
        <translation>downloaded successfully</translation>
    </message>
    <message>
        <source>  是否立即开始安装?  </source>
        <translation> Do you want to start installation now? </translation>
    </message>
    <message>
        <source> Do you want to start installation now? </source>
        <translation> Do you want to start installation now? </translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>是否跳过此版本自动更新?</source>
        <translation>Do you want to skip automatic updates for this version?</translation>
    </message>
    <message>
        <source>Do you want to skip automatic updates for this version?</source>
        <translation>Do you want to skip automatic updates for this version?</translation>
    </message>
</context>
<context>
    <name>InstallerLauncher</name>
    <message>
        <source>安装包启动失败：%1</source>
        <translation>Failed to start the installation package: %1</translation>
    </message>
    <message>
        <source>Failed to start the installation package: %1</source>
        <translation>Failed to start the installation package: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>通道%1</source>
        <translation>Ch%1</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Ch</translation>
    </message>
    <message>
        <source>温度值(%1)</source>
        <translation>Temp (%1)</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>关闭坐标轴更新</source>
        <translation>Stop axis follow</translation>
    </message>
    <message>
        <source>开启坐标轴更新</source>
        <translation>Follow axes</translation>
    </message>
    <message>
        <source>是否显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>未接入</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Save Picture</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>温度上溢</source>
        <translation>Over range</translation>
    </message>
    <message>
        <source>温度下溢</source>
        <translation>Under range</translation>
    </message>
    <message>
        <source>无传感器</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <source>通道禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>短路状态</source>
        <translation>Short circuit</translation>
    </message>
    <message>
        <source>芯片故障</source>
        <translation>Chip fault</translation>
    </message>
    <message>
        <source>曲线图像保存失败：%1</source>
        <translation>Saving the chart image failed: %1</translation>
    </message>
</context>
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
    <name>ToolMainWindow</name>
    <message>
        <source>QueltT系列分布式IO配置工具</source>
        <translation>QueltT Series Distributed IO Configuration Tool</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>选择网卡</source>
        <translation>Network Card</translation>
    </message>
    <message>
        <source>updateTool</source>
        <translation>updateTool</translation>
    </message>
    <message>
        <source>设备升级助手</source>
        <translation>Device Upgrade Assistant</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Quelt网络配置助手</source>
        <translation>Quelt Network Configuration Assistant</translation>
    </message>
    <message>
        <source>Modbus调试助手</source>
        <translation>Modbus Debugging Assistant</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>请先指定本地网卡</source>
        <translation>Please choose a local network card first</translation>
    </message>
    <message>
        <source>请先退出自动刷新</source>
        <translation>Please stop the automatic refresh first</translation>
    </message>
    <message>
        <source>串口升级助手</source>
        <translation>Serial upgrade</translation>
    </message>
</context>
<context>
    <name>UdpFirmwareTransfer</name>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>请先退出自动刷新</source>
        <translation>Please stop the automatic refresh first</translation>
    </message>
    <message>
        <source>忙</source>
        <translation>Busy</translation>
    </message>
</context>
<context>
    <name>UpdateTool</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>选择固件</source>
        <translation>Select Firmware</translation>
    </message>
    <message>
        <source>搜索设备</source>
        <translation>Search Devices</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>设备网络升级助手</source>
        <translation>Device Network Upgrade Assistant</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>IP地址/从机地址</source>
        <translation>IP / Slot</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>请先退出自动刷新</source>
        <translation type="vanished">Please stop the automatic refresh first</translation>
    </message>
    <message>
        <source>忙</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>停止搜索</source>
        <translation>Stop Search</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请先选择固件!</source>
        <translation>Please choose a firmware file first!</translation>
    </message>
    <message>
        <source>固件打开失败!</source>
        <translation>Cannot open the firmware file!</translation>
    </message>
    <message>
        <source>请选择设备!</source>
        <translation>Please select a device!</translation>
    </message>
    <message>
        <source>停止升级</source>
        <translation>Stop Upgrade</translation>
    </message>
    <message>
        <source>设备建立连接成功</source>
        <translation>Connected to the device</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>固件传输完成，请稍等</source>
        <translation>Firmware sent, please wait</translation>
    </message>
    <message>
        <source>下载固件成功</source>
        <translation>Firmware upgrade succeeded</translation>
    </message>
    <message>
        <source>设备通讯超时！退出下载</source>
        <translation>Device timed out! Upgrade ended</translation>
    </message>
    <message>
        <source>下载通信超时</source>
        <translation>Transfer timed out</translation>
    </message>
    <message>
        <source>固件与设备不匹配，请重新选择固件</source>
        <translation>Firmware does not match the device</translation>
    </message>
    <message>
        <source>下载固件失败</source>
        <translation>Firmware upgrade failed</translation>
    </message>
    <message>
        <source>用户终止下载</source>
        <translation>Stopped by the user</translation>
    </message>
    <message>
        <source>下载失败,超时</source>
        <translation>Upgrade failed: timeout</translation>
    </message>
    <message>
        <source>下载失败,固件错误</source>
        <translation>Upgrade failed: firmware error</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start Upgrade</translation>
    </message>
    <message>
        <source>设备升级中，不可退出，否者可能造成设备变砖!</source>
        <translation>The device is being upgraded. Closing now could leave it unusable!</translation>
    </message>
</context>
<context>
    <name>UpdateTool_SP</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>选择固件</source>
        <translation>Select firmware</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start upgrade</translation>
    </message>
    <message>
        <source>串口打开失败！</source>
        <translation>Failed to open the serial port!</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请先选择固件!</source>
        <translation>Please select a firmware file first!</translation>
    </message>
    <message>
        <source>固件打开失败!</source>
        <translation>Cannot open the firmware file!</translation>
    </message>
    <message>
        <source>请打开串口!</source>
        <translation>Please open the serial port!</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>等待设备建立连接...</source>
        <translation>Waiting for the device...</translation>
    </message>
    <message>
        <source>用户终止下载</source>
        <translation>Stopped by the user</translation>
    </message>
    <message>
        <source>设备建立连接成功</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>下载固件失败</source>
        <translation>Firmware download failed</translation>
    </message>
    <message>
        <source>下载通信超时</source>
        <translation>Transfer timed out</translation>
    </message>
    <message>
        <source>下载固件成功</source>
        <translation>Firmware downloaded</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>设备升级中，不可退出，否者可能造成设备变砖!</source>
        <translation>An upgrade is running; closing now could leave the device unusable!</translation>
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
    <name>VUdpDeviceManager</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>选择接口:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Config</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>固件版本检查</source>
        <translation>Check Firmware</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>IP地址/从机地址</source>
        <translation>IP / Address</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>新版本</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>忙</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>开始搜索设备</source>
        <translation>Searching for devices</translation>
    </message>
    <message>
        <source>操作停止，请先指定本地网卡</source>
        <translation>Stopped: choose the local network card first</translation>
    </message>
    <message>
        <source>操作停止，绑定网卡失败&gt;&gt;Local:</source>
        <translation>Stopped: binding the network card failed&gt;&gt;Local:</translation>
    </message>
    <message>
        <source>操作停止，串口打开失败&gt;&gt;</source>
        <translation>Stopped: the serial port did not open&gt;&gt;</translation>
    </message>
    <message>
        <source>串口打开成功&gt;&gt;</source>
        <translation>Serial port opened&gt;&gt;</translation>
    </message>
    <message>
        <source>操作停止，目标IP地址无效&gt;&gt;目标IP：</source>
        <translation>Stopped: invalid target IP address&gt;&gt;Target IP:</translation>
    </message>
    <message>
        <source>搜索结束&gt;&gt;共搜索到</source>
        <translation>Search finished&gt;&gt;Found </translation>
    </message>
    <message>
        <source>个设备</source>
        <translation> device(s)</translation>
    </message>
    <message>
        <source>正在查找网络中的所有设备......</source>
        <translation>Looking for all devices on the network......</translation>
    </message>
    <message>
        <source>正在查找指定设备&gt;&gt;目标IP：</source>
        <translation>Looking for the given device&gt;&gt;Target IP:</translation>
    </message>
    <message>
        <source>正在加载设备参数&gt;&gt;MAC地址：</source>
        <translation>Loading device parameters&gt;&gt;MAC:</translation>
    </message>
    <message>
        <source>设备回复超时&gt;&gt;MAC地址：</source>
        <translation>Device reply timed out&gt;&gt;MAC:</translation>
    </message>
    <message>
        <source>报文解析错误&gt;&gt;MAC地址：</source>
        <translation>Reply could not be parsed&gt;&gt;MAC:</translation>
    </message>
    <message>
        <source>参数加载失败&gt;&gt;MAC地址：</source>
        <translation>Loading parameters failed&gt;&gt;MAC:</translation>
    </message>
    <message>
        <source>参数加载成功&gt;&gt;Modbus地址:</source>
        <translation>Parameters loaded&gt;&gt;Modbus address:</translation>
    </message>
    <message>
        <source>,型号:</source>
        <translation>,Model:</translation>
    </message>
    <message>
        <source>设备回复超时&gt;&gt;Modbus地址:</source>
        <translation>Device reply timed out&gt;&gt;Modbus address:</translation>
    </message>
    <message>
        <source>报文解析错误&gt;&gt;Modbus地址:</source>
        <translation>Reply could not be parsed&gt;&gt;Modbus address:</translation>
    </message>
    <message>
        <source>参数加载失败&gt;&gt;Modbus地址:</source>
        <translation>Loading parameters failed&gt;&gt;Modbus address:</translation>
    </message>
    <message>
        <source>参数加载失败1&gt;&gt;Modbus地址:</source>
        <translation>Loading board parameters failed&gt;&gt;Modbus address:</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>扩展模块</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>设备未协商，是否立即执行协商 ?</source>
        <translation>The device has not negotiated. Negotiate now?</translation>
    </message>
    <message>
        <source>请先选择设备</source>
        <translation>Select a device first</translation>
    </message>
    <message>
        <source>导出地址表成功</source>
        <translation>Address table exported</translation>
    </message>
    <message>
        <source>请先选择从机</source>
        <translation>Please select a module first</translation>
    </message>
    <message>
        <source>正在监视设备</source>
        <translation>Monitoring the device</translation>
    </message>
    <message>
        <source>访问超时</source>
        <translation>Access timed out</translation>
    </message>
    <message>
        <source>已退出监视</source>
        <translation>Monitoring stopped</translation>
    </message>
    <message>
        <source>开始保存参数</source>
        <translation>Saving parameters</translation>
    </message>
    <message>
        <source>参数保存失败</source>
        <translation>Saving parameters failed</translation>
    </message>
    <message>
        <source>参数保存成功</source>
        <translation>Parameters saved</translation>
    </message>
    <message>
        <source>正在重启设备</source>
        <translation>Rebooting the device</translation>
    </message>
    <message>
        <source>重启设备失败</source>
        <translation>Rebooting the device failed</translation>
    </message>
    <message>
        <source>重启设备成功</source>
        <translation>Device rebooted</translation>
    </message>
    <message>
        <source>正在恢复出厂设置</source>
        <translation>Restoring factory settings</translation>
    </message>
    <message>
        <source>恢复出厂设置失败</source>
        <translation>Restoring factory settings failed</translation>
    </message>
    <message>
        <source>恢复出厂设置成功</source>
        <translation>Factory settings restored</translation>
    </message>
    <message>
        <source>正在自动协商......</source>
        <translation>Auto-negotiating......</translation>
    </message>
    <message>
        <source>自动协商失败,回复超时</source>
        <translation>Auto-negotiation failed, no reply</translation>
    </message>
    <message>
        <source>自动协商成功,请重新给设备上电</source>
        <translation>Auto-negotiation succeeded, please power the device off and on again</translation>
    </message>
    <message>
        <source>自动协商失败</source>
        <translation>Auto-negotiation failed</translation>
    </message>
    <message>
        <source>导出地址表失败</source>
        <translation>Exporting the address table failed</translation>
    </message>
    <message>
        <source>搜索到的设备过多&gt;&gt;一次搜索最多保留%1个设备，已丢弃%2个回复</source>
        <translation>Too many devices answered&gt;&gt;one search keeps at most %1 devices, %2 replies dropped</translation>
    </message>
</context>
<context>
    <name>autoupdateset</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>选择存储路径</source>
        <translation>Choose Save Folder</translation>
    </message>
    <message>
        <source>自动检查设备固件新版本</source>
        <translation>Check for new device firmware automatically</translation>
    </message>
    <message>
        <source>自动检查软件新版本</source>
        <translation>Check for new software versions automatically</translation>
    </message>
    <message>
        <source>检查上位机版本</source>
        <translation>Check Software Version</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>无法连接服务器，请检测网络！</source>
        <translation>Unable to connect to the server. Check the network!</translation>
    </message>
    <message>
        <source>最新版本上位机安装包已下载，可直接安装</source>
        <translation>The latest installation package has been downloaded, you can install it directly</translation>
    </message>
    <message>
        <source>当前已是最新版本！</source>
        <translation>This is the latest version!</translation>
    </message>
    <message>
        <source>检查到新版本</source>
        <translation>New version found</translation>
    </message>
    <message>
        <source>是否立即开始下载</source>
        <translation>Download it now?</translation>
    </message>
    <message>
        <source>正在下载新版本上位机安装包</source>
        <translation>Downloading the new installation package</translation>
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
        <translation>Restore</translation>
    </message>
    <message>
        <source>自动协商</source>
        <translation>Negotiate</translation>
    </message>
    <message>
        <source>导出地址表</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>同时重启主机与从机</source>
        <translation>Reboots the master and its extension boards</translation>
    </message>
    <message>
        <source>主机与从机都将恢复默认参数</source>
        <translation>The master and its extension boards return to their default parameters</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>确定重启设备？主机与从机将同时重启。</source>
        <translation>Reboot the device? The master and its extension boards restart together.</translation>
    </message>
    <message>
        <source>确定恢复出厂设置？主机与从机都将恢复默认参数。</source>
        <translation>Restore the factory settings? The master and its extension boards all return to their default parameters.</translation>
    </message>
</context>
<context>
    <name>deviceConfigMain</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>自动刷新状态</source>
        <translation>Auto Refresh</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>IO</translation>
    </message>
    <message>
        <source>参数配置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>*100ms</source>
        <translation>*100ms</translation>
    </message>
    <message>
        <source>DI</source>
        <translation>DI</translation>
    </message>
    <message>
        <source>DO</source>
        <translation>DO</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>AO</source>
        <translation>AO</translation>
    </message>
    <message>
        <source>温度数据</source>
        <translation>Temperature data</translation>
    </message>
    <message>
        <source>显示单位:</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>X轴跨度:</source>
        <translation>X span:</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>保存曲线图像</source>
        <translation>Save chart image</translation>
    </message>
    <message>
        <source>基本参数</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source> 设备参数</source>
        <translation> Device parameters</translation>
    </message>
    <message>
        <source>modbus地址</source>
        <translation>Modbus address</translation>
    </message>
    <message>
        <source>  串口波特率</source>
        <translation>  Baud rate</translation>
    </message>
    <message>
        <source>  串口校验位</source>
        <translation>  Parity</translation>
    </message>
    <message>
        <source>modbus32位回复字节序</source>
        <translation>Modbus 32-bit byte order</translation>
    </message>
    <message>
        <source>  离线时间( *0.1S )</source>
        <translation>  Offline time (*0.1 s)</translation>
    </message>
    <message>
        <source>  离线IO故障输出功能使能</source>
        <translation>  Offline IO fault output</translation>
    </message>
    <message>
        <source>网页登录用户名</source>
        <translation>Web login user</translation>
    </message>
    <message>
        <source>  网页登录密码</source>
        <translation>  Web login password</translation>
    </message>
    <message>
        <source>网络参数</source>
        <translation>Network parameters</translation>
    </message>
    <message>
        <source>工作模式</source>
        <translation>Work mode</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>网关地址</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>本地IP地址</source>
        <translation>Local IP address</translation>
    </message>
    <message>
        <source>本机端口</source>
        <translation>Local port</translation>
    </message>
    <message>
        <source>目标IP/域名</source>
        <translation>Target IP/domain</translation>
    </message>
    <message>
        <source>目标端口</source>
        <translation>Target port</translation>
    </message>
    <message>
        <source>DNS服务器</source>
        <translation>DNS server</translation>
    </message>
    <message>
        <source>备用DNS服务器</source>
        <translation>Backup DNS server</translation>
    </message>
    <message>
        <source>TCP/RTU协议转换</source>
        <translation>TCP/RTU conversion</translation>
    </message>
    <message>
        <source>DO参数</source>
        <translation>DO</translation>
    </message>
    <message>
        <source>DI参数</source>
        <translation>DI</translation>
    </message>
    <message>
        <source>AI参数</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>AO参数</source>
        <translation>AO</translation>
    </message>
    <message>
        <source>温度参数</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>0-20mA</source>
        <translation>0-20mA</translation>
    </message>
    <message>
        <source>4-20mA</source>
        <translation>4-20mA</translation>
    </message>
    <message>
        <source>-20-+20mA</source>
        <translation>-20-+20mA</translation>
    </message>
    <message>
        <source>0-5V</source>
        <translation>0-5V</translation>
    </message>
    <message>
        <source>-5-+5V</source>
        <translation>-5-+5V</translation>
    </message>
    <message>
        <source>0-10V</source>
        <translation>0-10V</translation>
    </message>
    <message>
        <source>-10-+10V</source>
        <translation>-10-+10V</translation>
    </message>
    <message>
        <source>DI读取失败, 发送指令: %1</source>
        <translation>DI read failed, sent: %1</translation>
    </message>
    <message>
        <source>DI读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3</source>
        <translation>DI read failed, channel: %1, sent: %2 , received: %3</translation>
    </message>
    <message>
        <source>DI读取成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4</source>
        <translation>DI read, channel: %1, state: %2, sent: %3 , received: %4</translation>
    </message>
    <message>
        <source>DO读取失败, 发送指令: %1</source>
        <translation>DO read failed, sent: %1</translation>
    </message>
    <message>
        <source>DO读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3</source>
        <translation>DO read failed, channel: %1, sent: %2 , received: %3</translation>
    </message>
    <message>
        <source>DO读取成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4</source>
        <translation>DO read, channel: %1, state: %2, sent: %3 , received: %4</translation>
    </message>
    <message>
        <source>DO输出状态修改失败, 发送指令: %1</source>
        <translation>Setting the DO output failed, sent: %1</translation>
    </message>
    <message>
        <source>DO输出状态修改失败, 发送指令: %1 , 接收指令: %2</source>
        <translation>Setting the DO output failed, sent: %1 , received: %2</translation>
    </message>
    <message>
        <source>DO设置成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4</source>
        <translation>DO set, channel: %1, state: %2, sent: %3 , received: %4</translation>
    </message>
    <message>
        <source>AI读取失败, 发送指令: %1</source>
        <translation>AI read failed, sent: %1</translation>
    </message>
    <message>
        <source>AI读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3</source>
        <translation>AI read failed, channel: %1, sent: %2 , received: %3</translation>
    </message>
    <message>
        <source>AI读取成功, 通道: %1, 工程量值：%2，浮点型值：%3, 发送指令: %4 , 接收指令: %5</source>
        <translation>AI read, channel: %1, raw value: %2, value: %3, sent: %4 , received: %5</translation>
    </message>
    <message>
        <source>AO输出值设置失败, 发送指令: %1</source>
        <translation>Setting the AO output failed, sent: %1</translation>
    </message>
    <message>
        <source>AO输出值设置失败, 发送指令: %1 , 接收指令: %2</source>
        <translation>Setting the AO output failed, sent: %1 , received: %2</translation>
    </message>
    <message>
        <source>AO设置成功, 通道: %1, 输出：%2, 发送指令: %3 , 接收指令: %4</source>
        <translation>AO set, channel: %1, output: %2, sent: %3 , received: %4</translation>
    </message>
    <message>
        <source>AO读取失败, 发送指令: %1</source>
        <translation>AO read failed, sent: %1</translation>
    </message>
    <message>
        <source>AO读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3</source>
        <translation>AO read failed, channel: %1, sent: %2 , received: %3</translation>
    </message>
    <message>
        <source>AO读取成功, 通道: %1, 工程量值：%2，浮点型值：%3, 发送指令: %4 , 接收指令: %5</source>
        <translation>AO read, channel: %1, raw value: %2, value: %3, sent: %4 , received: %5</translation>
    </message>
    <message>
        <source>TEMP通道读取失败, 通道: %1, 发送: %2</source>
        <translation>TEMP read failed, channel: %1, sent: %2</translation>
    </message>
    <message>
        <source>TEMP通道读取失败, 通道: %1, 发送: %2 , 接收: %3</source>
        <translation>TEMP read failed, channel: %1, sent: %2 , received: %3</translation>
    </message>
    <message>
        <source>TEMP通道读取成功, 通道: %1, 值: %2, 发送: %3 , 接收: %4</source>
        <translation>TEMP read, channel: %1, value: %2, sent: %3 , received: %4</translation>
    </message>
    <message>
        <source>0-保持故障时状态</source>
        <translation>0-Hold state</translation>
    </message>
    <message>
        <source>1-故障DO输出OFF</source>
        <translation>1-Output OFF</translation>
    </message>
    <message>
        <source>2-故障DO输出ON</source>
        <translation>2-Output ON</translation>
    </message>
    <message>
        <source>0-断开状态</source>
        <translation>0-Open</translation>
    </message>
    <message>
        <source>1-接通状态</source>
        <translation>1-Closed</translation>
    </message>
    <message>
        <source>0-电平模式</source>
        <translation>0-Level mode</translation>
    </message>
    <message>
        <source>1-脉冲模式</source>
        <translation>1-Pulse mode</translation>
    </message>
    <message>
        <source>0-上升沿计数</source>
        <translation>0-Rising edge</translation>
    </message>
    <message>
        <source>1-下降沿计数</source>
        <translation>1-Falling edge</translation>
    </message>
    <message>
        <source>2-电平计数(双边沿)</source>
        <translation>2-Both edges</translation>
    </message>
    <message>
        <source>0-自动清理</source>
        <translation>0-Automatic</translation>
    </message>
    <message>
        <source>1-手动清零</source>
        <translation>1-Manual</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>0-℃</source>
        <translation>0-℃</translation>
    </message>
    <message>
        <source>1-℉</source>
        <translation>1-℉</translation>
    </message>
    <message>
        <source>2-K</source>
        <translation>2-K</translation>
    </message>
    <message>
        <source>0-启用</source>
        <translation>0-Enabled</translation>
    </message>
    <message>
        <source>1-禁用</source>
        <translation>1-Disabled</translation>
    </message>
    <message>
        <source>0-禁用</source>
        <translation>0-Disabled</translation>
    </message>
    <message>
        <source>1-使能</source>
        <translation>1-Enabled</translation>
    </message>
    <message>
        <source>TCP 服务器</source>
        <translation>TCP server</translation>
    </message>
    <message>
        <source>TCP 客户端</source>
        <translation>TCP client</translation>
    </message>
    <message>
        <source>UDP 服务器</source>
        <translation>UDP server</translation>
    </message>
    <message>
        <source>UDP 客户端</source>
        <translation>UDP client</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>DO序号</source>
        <translation>DO</translation>
    </message>
    <message>
        <source>DO异常输出状态</source>
        <translation>Fault output</translation>
    </message>
    <message>
        <source>DO上电状态</source>
        <translation>Power-on state</translation>
    </message>
    <message>
        <source>DO脉冲输出宽度(ms)</source>
        <translation>Pulse width (ms)</translation>
    </message>
    <message>
        <source>DO脉冲输出数量</source>
        <translation>Pulse count</translation>
    </message>
    <message>
        <source>DO工作模式</source>
        <translation>Work mode</translation>
    </message>
    <message>
        <source>晶体管(1-65535ms) 继电器(50-65535)</source>
        <translation>Transistor (1-65535 ms), relay (50-65535 ms)</translation>
    </message>
    <message>
        <source>DI序号</source>
        <translation>DI</translation>
    </message>
    <message>
        <source>DI滤波参数(*1kHz)</source>
        <translation>Filter (*1 kHz)</translation>
    </message>
    <message>
        <source>DI计数方式</source>
        <translation>Counting</translation>
    </message>
    <message>
        <source>DI清零方式</source>
        <translation>Counter reset</translation>
    </message>
    <message>
        <source>可设置范围 1~65535(默认6个采样周期，6*1kHz)</source>
        <translation>Range 1~65535 (default 6 sampling periods, 6*1 kHz)</translation>
    </message>
    <message>
        <source>AI序号</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>AI滤波参数</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>AI采样范围</source>
        <translation>Sampling range</translation>
    </message>
    <message>
        <source>有效值（0-4）</source>
        <translation>Valid values (0-4)</translation>
    </message>
    <message>
        <source>AO序号</source>
        <translation>AO</translation>
    </message>
    <message>
        <source>AO输出范围</source>
        <translation>Output range</translation>
    </message>
    <message>
        <source>AO上电值</source>
        <translation>Power-on value</translation>
    </message>
    <message>
        <source>AO故障输出值</source>
        <translation>Fault value</translation>
    </message>
    <message>
        <source>AO故障输出使能</source>
        <translation>Fault output</translation>
    </message>
    <message>
        <source>有效值（0-20）</source>
        <translation>Valid values (0-20)</translation>
    </message>
    <message>
        <source>温度序号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>温度偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>温度单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>温度滤波参数</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>温度通道禁用</source>
        <translation>Channel disable</translation>
    </message>
    <message>
        <source>可设置范围 -200~200</source>
        <translation>Range -200~200</translation>
    </message>
    <message>
        <source>有效值（1 至 16）</source>
        <translation>Valid values (1 to 16)</translation>
    </message>
    <message>
        <source>有效值（0-10）</source>
        <translation>Valid values (0-10)</translation>
    </message>
    <message>
        <source>%1不是完整的IPv4地址，参数未保存</source>
        <translation>%1 is not a complete IPv4 address; parameters not saved</translation>
    </message>
    <message>
        <source>请先选择设备！</source>
        <translation>Please select a device first!</translation>
    </message>
</context>
<context>
    <name>deviceDescription</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>模块信息</source>
        <translation>Module Information</translation>
    </message>
    <message>
        <source>modbus地址</source>
        <translation>Modbus Address</translation>
    </message>
    <message>
        <source>接口信息</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>MAC地址</source>
        <translation>MAC Address</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware Version</translation>
    </message>
    <message>
        <source>存储功能使能</source>
        <translation>Storage Enable</translation>
    </message>
    <message>
        <source>DI</source>
        <translation>DI</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>DO</source>
        <translation>DO</translation>
    </message>
    <message>
        <source>AO</source>
        <translation>AO</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>*PNP</source>
        <translation>*PNP</translation>
    </message>
    <message>
        <source>*NPN</source>
        <translation>*NPN</translation>
    </message>
    <message>
        <source>*NPN/PNP</source>
        <translation>*NPN/PNP</translation>
    </message>
    <message>
        <source>*±20mA</source>
        <translation>*±20mA</translation>
    </message>
    <message>
        <source>*0-20mA/4-20mA</source>
        <translation>*0-20mA/4-20mA</translation>
    </message>
    <message>
        <source>*±10V</source>
        <translation>*±10V</translation>
    </message>
    <message>
        <source>*0-5V/0-10V</source>
        <translation>*0-5V/0-10V</translation>
    </message>
    <message>
        <source>*继电器/常开+常闭触点</source>
        <translation>*relay/NO+NC contacts</translation>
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
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>目标IP地址无效，请输入四段0到255的数字，如192.168.3.7</source>
        <translation>Invalid target IP address: enter four numbers from 0 to 255, such as 192.168.3.7</translation>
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
<context>
    <name>modbusAssistant</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>接收设置</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>按日志模式显示</source>
        <translation>Log view</translation>
    </message>
    <message>
        <source>接受区自动换行</source>
        <translation>Wrap lines</translation>
    </message>
    <message>
        <source>接收数据不显示</source>
        <translation>Count only</translation>
    </message>
    <message>
        <source>发送设置</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>循环发送</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>数据日志</source>
        <translation>Data log</translation>
    </message>
    <message>
        <source>清空接收区</source>
        <translation>Clear received</translation>
    </message>
    <message>
        <source>协议类型</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Modbus-RTU</source>
        <translation>Modbus-RTU</translation>
    </message>
    <message>
        <source>Modbus-TCP</source>
        <translation>Modbus-TCP</translation>
    </message>
    <message>
        <source>从站地址</source>
        <translation>Slave address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>寄存器地址</source>
        <translation>Register address</translation>
    </message>
    <message>
        <source>读线圈数量</source>
        <translation>Coil count</translation>
    </message>
    <message>
        <source>注：地址与数量可以为十进制或0x开头的十六进制数</source>
        <translation>Note: addresses and counts are decimal, or hexadecimal after 0x</translation>
    </message>
    <message>
        <source>线圈状态值</source>
        <translation>Coil state</translation>
    </message>
    <message>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>注：多个线圈的状态值用空格符分隔，例如 1 0 1 0 1 0 1 1 </source>
        <translation>Note: separate coil states with blanks, e.g. 1 0 1 0 1 0 1 1 </translation>
    </message>
    <message>
        <source>生成报文</source>
        <translation>Generated frame</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>自定义数据发送</source>
        <translation>Send data</translation>
    </message>
    <message>
        <source>清空发送区</source>
        <translation>Clear send area</translation>
    </message>
    <message>
        <source>Tx:</source>
        <translation>Tx:</translation>
    </message>
    <message>
        <source>Rx:</source>
        <translation>Rx:</translation>
    </message>
    <message>
        <source>复位计数</source>
        <translation>Reset counts</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>01H:读线圈/读DO</source>
        <translation>01H: Read coils / DO</translation>
    </message>
    <message>
        <source>02H:读离散输入/读DI</source>
        <translation>02H: Read discrete inputs / DI</translation>
    </message>
    <message>
        <source>03H:读保持寄存器/读AO</source>
        <translation>03H: Read holding registers / AO</translation>
    </message>
    <message>
        <source>04H:读输入寄存器/读AI</source>
        <translation>04H: Read input registers / AI</translation>
    </message>
    <message>
        <source>05H:写单个线圈/控制单个DO</source>
        <translation>05H: Write single coil / one DO</translation>
    </message>
    <message>
        <source>06H:写单个寄存器/控制AO</source>
        <translation>06H: Write single register / AO</translation>
    </message>
    <message>
        <source>0FH:写多个线圈/控制多个DO</source>
        <translation>0FH: Write multiple coils / DOs</translation>
    </message>
    <message>
        <source>10H:写多个寄存器/控制AO</source>
        <translation>10H: Write multiple registers / AOs</translation>
    </message>
    <message>
        <source>离散量数目</source>
        <translation>Input count</translation>
    </message>
    <message>
        <source>寄存器数量</source>
        <translation>Register count</translation>
    </message>
    <message>
        <source>寄存器数据</source>
        <translation>Register data</translation>
    </message>
    <message>
        <source>注：多个寄存器用空格符号分割，例如 99 512 0x4123 0x4321</source>
        <translation>Note: separate registers with blanks, e.g. 99 512 0x4123 0x4321</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>从站地址错误</source>
        <translation>Invalid slave address</translation>
    </message>
    <message>
        <source>寄存器地址错误</source>
        <translation>Invalid register address</translation>
    </message>
    <message>
        <source>格式错误</source>
        <translation>: invalid number</translation>
    </message>
    <message>
        <source>线圈数据错误</source>
        <translation>Invalid coil data</translation>
    </message>
    <message>
        <source>寄存器数据错误</source>
        <translation>Invalid register data</translation>
    </message>
    <message>
        <source>没有生成报文</source>
        <translation>No frame generated</translation>
    </message>
    <message>
        <source>复制成功!</source>
        <translation>Copied!</translation>
    </message>
    <message>
        <source>串口不存在或者被其他应用程序占用！</source>
        <translation>The serial port does not exist or is used by another program!</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>发送失败，串口未打开</source>
        <translation>Send failed: the serial port is not open</translation>
    </message>
    <message>
        <source>停止发送</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>searchnewedition</name>
    <message>
        <source>无法连接服务器，请检测网络!</source>
        <translation>Unable to connect to the server. Check the network!</translation>
    </message>
    <message>
        <source>Unable to connect to the server. Check the network!</source>
        <translation>Unable to connect to the server. Check the network!</translation>
    </message>
    <message>
        <source>最新版本%1固件已下载,可直接升级</source>
        <translation>The latest version of the %1 firmware has been downloaded. You can directly upgrade the firmware</translation>
    </message>
    <message>
        <source>The latest version of the %1firmware has been downloaded. You can directly upgrade the firmware</source>
        <translation type="vanished">The latest version of the %1firmware has been downloaded. You can directly upgrade the firmware</translation>
    </message>
    <message>
        <source>未发现可以升级的%1</source>
        <translation>No upgradable %1 is found</translation>
    </message>
    <message>
        <source>No upgradable %1is found</source>
        <translation type="vanished">No upgradable %1is found</translation>
    </message>
    <message>
        <source>The latest version of the %1 firmware has been downloaded. You can directly upgrade the firmware</source>
        <translation>The latest version of the %1 firmware has been downloaded. You can directly upgrade the firmware</translation>
    </message>
    <message>
        <source>No upgradable %1 is found</source>
        <translation>No upgradable %1 is found</translation>
    </message>
    <message>
        <source>已跳过%1版本上位机自动更新</source>
        <translation>The automatic update of the upper computer of version %1 has been skipped</translation>
    </message>
    <message>
        <source>The automatic update of the upper computer of version %1 has been skipped</source>
        <translation>The automatic update of the upper computer of version %1 has been skipped</translation>
    </message>
    <message>
        <source>当前上位机已是最新版本</source>
        <translation>The current PC is the latest version</translation>
    </message>
    <message>
        <source>The current PC is the latest version</source>
        <translation>The current PC is the latest version</translation>
    </message>
    <message>
        <source>最新版本上位机安装包已下载，可直接安装</source>
        <translation>The latest version of the host installation package has been downloaded, you can install it directly</translation>
    </message>
    <message>
        <source>The latest version of the host installation package has been downloaded, you can install it directly</source>
        <translation>The latest version of the host installation package has been downloaded, you can install it directly</translation>
    </message>
    <message>
        <source>正在自动下载新版本上位机安装包</source>
        <translation>The new version of the host installation package is being downloaded automatically</translation>
    </message>
    <message>
        <source>The new version of the host installation package is being downloaded automatically</source>
        <translation>The new version of the host installation package is being downloaded automatically</translation>
    </message>
    <message>
        <source>正在自动下载新版本%1固件</source>
        <translation>New %1 is being automatically downloaded</translation>
    </message>
    <message>
        <source>New %1 is being automatically downloaded</source>
        <translation>New %1 is being automatically downloaded</translation>
    </message>
</context>
<context>
    <name>updateBarShow</name>
    <message>
        <source>正在升级，请勿退出</source>
        <translation>Upgrading, please do not exit</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>请先退出自动刷新</source>
        <translation type="vanished">Please stop the automatic refresh first</translation>
    </message>
    <message>
        <source>忙</source>
        <translation type="vanished">Busy</translation>
    </message>
    <message>
        <source>请选择设备!</source>
        <translation>Please select a device!</translation>
    </message>
    <message>
        <source>未找到文件!请检查保存路径或手动下载</source>
        <translation>File not found: check folder or download</translation>
    </message>
    <message>
        <source>未找到文件!请检查保存路径</source>
        <translation>File not found: check the save folder</translation>
    </message>
    <message>
        <source>文件无法打开</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>设备建立连接成功</source>
        <translation>Connected to the device</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>下载固件成功</source>
        <translation>Firmware upgrade succeeded</translation>
    </message>
    <message>
        <source>设备通讯超时！退出下载</source>
        <translation>Device timed out! Upgrade ended</translation>
    </message>
    <message>
        <source>下载通信超时</source>
        <translation>Transfer timed out</translation>
    </message>
    <message>
        <source>固件与设备不匹配，请重新选择固件</source>
        <translation>Firmware does not match the device</translation>
    </message>
    <message>
        <source>下载固件失败</source>
        <translation>Firmware upgrade failed</translation>
    </message>
    <message>
        <source>下载失败,超时</source>
        <translation>Upgrade failed: timeout</translation>
    </message>
    <message>
        <source>下载失败,固件错误</source>
        <translation>Upgrade failed: firmware error</translation>
    </message>
</context>
<context>
    <name>updateNote</name>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start Upgrade</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>设备型号：</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>当前固件版本：</source>
        <translation>Current firmware:</translation>
    </message>
    <message>
        <source>最新固件版本：</source>
        <translation>Latest firmware:</translation>
    </message>
    <message>
        <source>详情：</source>
        <translation>Details:</translation>
    </message>
    <message>
        <source>警告：</source>
        <translation>Warning:</translation>
    </message>
    <message>
        <source>   升级时请勿进行关闭程序、断开硬件连接、切断设备电源等操作，否则设备有损坏风险。</source>
        <translation>   Do not close the program, disconnect the hardware or power off the device during the upgrade, or the device may be damaged.</translation>
    </message>
</context>
</TS>
