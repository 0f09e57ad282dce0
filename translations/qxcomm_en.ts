<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>AlarmWindow</name>
    <message>
        <source>前一次Alarn的名稱</source>
        <translation>Last alarm</translation>
    </message>
    <message>
        <source>前二次Alarn的名稱</source>
        <translation>2nd last alarm</translation>
    </message>
    <message>
        <source>前三次Alarn的名稱</source>
        <translation>3rd last alarm</translation>
    </message>
    <message>
        <source>前四次Alarn的名稱</source>
        <translation>4th last alarm</translation>
    </message>
    <message>
        <source>前五次Alarn的名稱</source>
        <translation>5th last alarm</translation>
    </message>
    <message>
        <source>前六次Alarn的名稱</source>
        <translation>6th last alarm</translation>
    </message>
    <message>
        <source>前七次Alarn的名稱</source>
        <translation>7th last alarm</translation>
    </message>
    <message>
        <source>前八次Alarn的名稱</source>
        <translation>8th last alarm</translation>
    </message>
    <message>
        <source>前九次Alarn的名稱</source>
        <translation>9th last alarm</translation>
    </message>
    <message>
        <source>前十次Alarn的名稱</source>
        <translation>10th last alarm</translation>
    </message>
    <message>
        <source>Alarm 的 名 稱</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>Alarms</name>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>主迴路電壓不足</source>
        <translation>Main circuit undervoltage</translation>
    </message>
    <message>
        <source>回生異常(電壓過高)</source>
        <translation>Regeneration fault (overvoltage)</translation>
    </message>
    <message>
        <source>過負載</source>
        <translation>Overload</translation>
    </message>
    <message>
        <source>IPM異常</source>
        <translation>IPM fault</translation>
    </message>
    <message>
        <source>編碼器異常(ABZ)</source>
        <translation>Encoder fault (ABZ)</translation>
    </message>
    <message>
        <source>溫度異常(Over heat)</source>
        <translation>Overheat</translation>
    </message>
    <message>
        <source>記憶體異常</source>
        <translation>Memory fault</translation>
    </message>
    <message>
        <source>緊急停止</source>
        <translation>Emergency stop</translation>
    </message>
    <message>
        <source>位置偏差過大</source>
        <translation>Excessive position error</translation>
    </message>
    <message>
        <source>過速度</source>
        <translation>Overspeed</translation>
    </message>
    <message>
        <source>CPU異常</source>
        <translation>CPU fault</translation>
    </message>
    <message>
        <source>驅動禁止異常</source>
        <translation>Drive inhibit fault</translation>
    </message>
</context>
<context>
    <name>Channels</name>
    <message>
        <source>現在速度值</source>
        <translation>Motor speed</translation>
    </message>
    <message>
        <source>現在扭力</source>
        <translation>Motor torque</translation>
    </message>
    <message>
        <source>回生負荷率</source>
        <translation>Regeneration load</translation>
    </message>
    <message>
        <source>實效負荷率</source>
        <translation>Effective load</translation>
    </message>
    <message>
        <source>最高負荷率</source>
        <translation>Peak load</translation>
    </message>
    <message>
        <source>速度指令值</source>
        <translation>Speed command</translation>
    </message>
    <message>
        <source>速度指令電壓</source>
        <translation>Speed command voltage</translation>
    </message>
    <message>
        <source>扭力指令電壓</source>
        <translation>Torque command voltage</translation>
    </message>
    <message>
        <source>外部限制速度</source>
        <translation>External speed limit</translation>
    </message>
    <message>
        <source>外部限制扭力(正)</source>
        <translation>External torque limit (+)</translation>
    </message>
    <message>
        <source>外部限制扭力(負)</source>
        <translation>External torque limit (−)</translation>
    </message>
    <message>
        <source>位置偏差累積量</source>
        <translation>Position error count</translation>
    </message>
    <message>
        <source>指令脈波累積量</source>
        <translation>Command pulse count</translation>
    </message>
    <message>
        <source>編碼器脈波累積量</source>
        <translation>Encoder pulse count</translation>
    </message>
</context>
<context>
    <name>ChartExport</name>
    <message>
        <source>取樣點</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>匯出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>匯出圖片…</source>
        <translation>Export image…</translation>
    </message>
    <message>
        <source>匯出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 檔案 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>匯出圖片</source>
        <translation>Export image</translation>
    </message>
    <message>
        <source>PNG 圖片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>無法產生圖片。</source>
        <translation>The image could not be made.</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>無法匯出圖表：
%1
原因：%2
%3</source>
        <translation>Cannot export the chart:
%1
Reason: %2
%3</translation>
    </message>
    <message>
        <source>原有的檔案保持不變。</source>
        <translation>The existing file is unchanged.</translation>
    </message>
    <message>
        <source>沒有寫入任何檔案。</source>
        <translation>No file was written.</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>CsvFile</name>
    <message>
        <source>這不是一般檔案（可能是管線、裝置或資料夾），無法寫入。</source>
        <translation>This is not a regular file (perhaps a pipe, a device or a folder); it cannot be written.</translation>
    </message>
    <message>
        <source>資料夾 %1 不存在。</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>資料夾 %1 不能建立新檔案（%2）。</source>
        <translation>The folder %1 takes no new files (%2).</translation>
    </message>
    <message>
        <source>無法在資料夾 %1 建立檔案：%2</source>
        <translation>Cannot create a file in the folder %1: %2</translation>
    </message>
</context>
<context>
    <name>DirectAccess</name>
    <message>
        <source>與H%1為一組,此位址不可讀取,不需更改</source>
        <translation>Pairs with H%1: this address cannot be read and need not be changed</translation>
    </message>
    <message>
        <source>此為唯寫位址,不可讀取</source>
        <translation>Write-only address: it cannot be read</translation>
    </message>
    <message>
        <source>此為保留位址,無法讀取,不可更改</source>
        <translation>Reserved address: it cannot be read or changed</translation>
    </message>
    <message>
        <source>HB0之後為無效位址,不可讀取,不可更改</source>
        <translation>Addresses from HB0 on are invalid: they cannot be read or changed</translation>
    </message>
    <message>
        <source>讀取位址設定值：</source>
        <translation>Reading a register:</translation>
    </message>
    <message>
        <source>在輸入位址欄填入位址，顯示內容值的兩個欄位可留下空白，游標一定得放在輸入位址欄</source>
        <translation>Type the address in the address box; the two value boxes may stay empty. With the cursor in the address box</translation>
    </message>
    <message>
        <source>&#x3000;，按下Enter( ←┘)後，顯示內容值會顯示目前的設定值。</source>
        <translation>  press Enter (←┘): the value boxes show the present value.</translation>
    </message>
    <message>
        <source>修改位址設定值：</source>
        <translation>Changing a register:</translation>
    </message>
    <message>
        <source>在輸入位址欄填入位址，顯示內容值的其中一個欄位填入欲設定的值，游標一定要留在此</source>
        <translation>Type the address in the address box and the new value in one of the value boxes. With the cursor in that</translation>
    </message>
    <message>
        <source>&#x3000;欄位，按下Enter( ←┘)後，會跳出詢問視窗，按&quot;是&quot;後，即做修改。</source>
        <translation>  box press Enter (←┘), then answer &quot;Yes&quot; to write the value.</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>請確定已連線。若未連線，請連線後再重執行此功能。</source>
        <translation>Make sure the drive is connected. If it is not, connect it and try again.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>此為唯讀位址,不可更改！</source>
        <translation>Read-only address: it cannot be changed!</translation>
    </message>
    <message>
        <source>傳送資料</source>
        <translation>Send data</translation>
    </message>
    <message>
        <source>請確定是否要傳送?</source>
        <translation>Send the value to the drive?</translation>
    </message>
    <message>
        <source>請輸入 0000 ～ FFFF 的值</source>
        <translation>Enter a value from 0000 to FFFF</translation>
    </message>
    <message>
        <source>請輸入 -32768 ～ 32767 的值</source>
        <translation>Enter a value from -32768 to 32767</translation>
    </message>
</context>
<context>
    <name>DirectPage</name>
    <message>
        <source>位址存取設定</source>
        <translation>Register access</translation>
    </message>
    <message>
        <source>輸入位址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>顯示內容值：</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>輸入位址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>顯示內容值 (十六進制)</source>
        <translation>Value (hexadecimal)</translation>
    </message>
    <message>
        <source>顯示內容值 (十進制)</source>
        <translation>Value (decimal)</translation>
    </message>
    <message>
        <source>(十六進制)</source>
        <translation>(hex)</translation>
    </message>
    <message>
        <source>(十進制)</source>
        <translation>(decimal)</translation>
    </message>
    <message>
        <source>位址存取說明</source>
        <translation>Register access help</translation>
    </message>
</context>
<context>
    <name>DriveCore</name>
    <message>
        <source>找不到這個裝置</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>沒有權限（請把使用者加入 dialout 群組）</source>
        <translation>permission denied (add the user to the dialout group)</translation>
    </message>
    <message>
        <source>裝置正被其他程式使用</source>
        <translation>the device is in use by another program</translation>
    </message>
    <message>
        <source>裝置正被其他程式（程序 %1）使用</source>
        <translation>the device is in use by another program (process %1)</translation>
    </message>
    <message>
        <source>裝置已無法存取（可能已被拔除）</source>
        <translation>the device is no longer accessible (unplugged?)</translation>
    </message>
    <message>
        <source>不明的錯誤</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>說明檔</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>IoPage</name>
    <message>
        <source>輸入信號</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>輸出信號</source>
        <translation>Outputs</translation>
    </message>
</context>
<context>
    <name>IoSignals</name>
    <message>
        <source> 伺服激磁信號</source>
        <translation> Servo on</translation>
    </message>
    <message>
        <source> 警報重設</source>
        <translation> Alarm reset</translation>
    </message>
    <message>
        <source> ABS編碼器清除</source>
        <translation> ABS encoder clear</translation>
    </message>
    <message>
        <source> 指令脈衝禁止</source>
        <translation> Pulse inhibit</translation>
    </message>
    <message>
        <source> 控制模式選擇</source>
        <translation> Control mode switch</translation>
    </message>
    <message>
        <source> 清除Error Counter</source>
        <translation> Error counter clear</translation>
    </message>
    <message>
        <source> P/PI切換</source>
        <translation> P/PI switch</translation>
    </message>
    <message>
        <source> CCW驅動禁止</source>
        <translation> CCW drive inhibit</translation>
    </message>
    <message>
        <source> CW驅動禁止</source>
        <translation> CW drive inhibit</translation>
    </message>
    <message>
        <source> 外部轉矩限制</source>
        <translation> External torque limit</translation>
    </message>
    <message>
        <source> 內部速度選擇 1</source>
        <translation> Internal speed select 1</translation>
    </message>
    <message>
        <source> 內部速度選擇 2</source>
        <translation> Internal speed select 2</translation>
    </message>
    <message>
        <source> 緊急停止</source>
        <translation> Emergency stop</translation>
    </message>
    <message>
        <source> 伺服警報</source>
        <translation> Servo alarm</translation>
    </message>
    <message>
        <source> 零速度檢出</source>
        <translation> Zero speed</translation>
    </message>
    <message>
        <source> 定位完成</source>
        <translation> In position</translation>
    </message>
    <message>
        <source> 伺服Ready</source>
        <translation> Servo ready</translation>
    </message>
    <message>
        <source> 警報碼0/扭力限制中</source>
        <translation> Alarm code 0 / torque limiting</translation>
    </message>
    <message>
        <source> 警報碼1/P動作中</source>
        <translation> Alarm code 1 / P control</translation>
    </message>
    <message>
        <source> 警報碼2/停止中 </source>
        <translation> Alarm code 2 / stopped </translation>
    </message>
    <message>
        <source> 警報碼3/GATE OFF</source>
        <translation> Alarm code 3 / gate off</translation>
    </message>
</context>
<context>
    <name>LineDiagnosis</name>
    <message>
        <source>驅動器沒有回覆：只收到送出命令的回音。</source>
        <translation>The drive does not answer: only the echo of the commands sent comes back.</translation>
    </message>
    <message>
        <source>驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。</source>
        <translation>No usable reply from the drive: nothing received has the shape of a reply.</translation>
    </message>
    <message>
        <source>驅動器沒有可用的回覆：只收到送出命令的回音，以及不符合回覆格式的資料。</source>
        <translation>No usable reply from the drive: only the echo of the commands sent, and data that does not have the shape of a reply.</translation>
    </message>
    <message>
        <source>驅動器沒有可用的回覆：收到了資料，但沒有完整的回覆。</source>
        <translation>No usable reply from the drive: data came, but no complete reply.</translation>
    </message>
</context>
<context>
    <name>LineEngine</name>
    <message>
        <source>轉接器把送出的每個命令原樣送回（回音）；回音已略去，不當作驅動器的回覆。</source>
        <translation>The adapter sends every request back (echo); the echoes are stripped and not taken for the drive&apos;s replies.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>狀態監控</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>I/O監控</source>
        <translation>I/O</translation>
    </message>
    <message>
        <source>系統參數</source>
        <translation>System</translation>
    </message>
    <message>
        <source>位置參數</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>速度參數</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>扭力參數</source>
        <translation>Torque</translation>
    </message>
    <message>
        <source>直接輸入</source>
        <translation>Direct access</translation>
    </message>
    <message>
        <source>目前狀態：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>控制模式</source>
        <translation>Control mode</translation>
    </message>
    <message>
        <source>參數版本</source>
        <translation>Parameter version</translation>
    </message>
    <message>
        <source>連線狀態</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>通訊埠選擇</source>
        <translation>Port</translation>
    </message>
    <message>
        <source> QX通訊軟體</source>
        <translation> QX Servo Drive Tool</translation>
    </message>
    <message>
        <source>檔案(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>從QX讀取</source>
        <translation>Read from QX</translation>
    </message>
    <message>
        <source>寫入QX</source>
        <translation>Write to QX</translation>
    </message>
    <message>
        <source>離開</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>檢視(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>圖表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Alarm狀況</source>
        <translation>Alarm history</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>通訊埠設定…</source>
        <translation>Port settings…</translation>
    </message>
    <message>
        <source>說明(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>說明檔</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>關於我們</source>
        <translation>About</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>

要現在開啟通訊埠設定嗎？</source>
        <translation>

Open the port settings now?</translation>
    </message>
    <message>
        <source>無法儲存通訊埠設定：
%1</source>
        <translation>Cannot save the port settings:
%1</translation>
    </message>
    <message>
        <source>重新連線中…</source>
        <translation>Reconnecting…</translation>
    </message>
    <message>
        <source>找不到說明檔：
%1</source>
        <translation>Help page not found:
%1</translation>
    </message>
    <message>
        <source>目前狀態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>目前警報</source>
        <translation>Present alarm</translation>
    </message>
    <message>
        <source>選單列</source>
        <translation>Menu bar</translation>
    </message>
    <message>
        <source>狀態列</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>頁籤</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>工具列</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>快速傳輸</source>
        <translation>Fast transfers</translation>
    </message>
    <message>
        <source>通訊記錄</source>
        <translation>Line traffic</translation>
    </message>
    <message>
        <source>線路狀況</source>
        <translation>Line condition</translation>
    </message>
</context>
<context>
    <name>MonitorPage</name>
    <message>
        <source>選取全部</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>取消全部</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>回到頁籤列（角落方塊 %1）</source>
        <translation>Back to the page tabs (corner square %1)</translation>
    </message>
    <message>
        <source>記錄中的通道，停止記錄後才能取消。</source>
        <translation>This channel is being recorded; stop the recording to untick it.</translation>
    </message>
</context>
<context>
    <name>MonitorRecording</name>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>%1 [%2]</source>
        <translation>%1 [%2]</translation>
    </message>
</context>
<context>
    <name>ParameterEditor</name>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>請確定已連線。若未連線，請連線後再重執行此功能。</source>
        <translation>Make sure the drive is connected. If it is not, connect it and try again.</translation>
    </message>
    <message>
        <source>輸入錯誤</source>
        <translation>Invalid value</translation>
    </message>
    <message>
        <source>傳送資料</source>
        <translation>Send data</translation>
    </message>
    <message>
        <source>請確定是否要傳送?</source>
        <translation>Send the value to the drive?</translation>
    </message>
    <message>
        <source>通訊埠沒有開啟，設定值沒有傳送。
請從「設定」→「通訊埠選擇」選擇通訊埠後再試。</source>
        <translation>No port is open; the values were not sent.
Choose a port in Settings → Port and try again.</translation>
    </message>
</context>
<context>
    <name>ParameterFields</name>
    <message>
        <source>內部指令速度一</source>
        <translation>Internal speed 1</translation>
    </message>
    <message>
        <source>內部指令速度二</source>
        <translation>Internal speed 2</translation>
    </message>
    <message>
        <source>內部指令速度三</source>
        <translation>Internal speed 3</translation>
    </message>
    <message>
        <source>零速度檢出時動作</source>
        <translation>Zero speed action</translation>
    </message>
    <message>
        <source>加減速限制</source>
        <translation>Accel/decel limit</translation>
    </message>
    <message>
        <source>速度平滑時間常數</source>
        <translation>Speed smoothing</translation>
    </message>
    <message>
        <source>直線加減速時間常數</source>
        <translation>Accel/decel time</translation>
    </message>
    <message>
        <source>速度比例增益</source>
        <translation>Speed P gain</translation>
    </message>
    <message>
        <source>速度積分時間常數</source>
        <translation>Speed integral time</translation>
    </message>
    <message>
        <source>零速度/煞車輸出切換</source>
        <translation>ZSP/brake output</translation>
    </message>
    <message>
        <source>零速度判定值</source>
        <translation>Zero speed level</translation>
    </message>
    <message>
        <source>外部速度指令比例值</source>
        <translation>Ext. speed scale</translation>
    </message>
    <message>
        <source>外部速度指令offset</source>
        <translation>Ext. speed offset</translation>
    </message>
    <message>
        <source>扭力指令時間常數</source>
        <translation>Torque filter</translation>
    </message>
    <message>
        <source>外部扭力指令比例</source>
        <translation>Ext. torque scale</translation>
    </message>
    <message>
        <source>外部扭力指令offset</source>
        <translation>Ext. torque offset</translation>
    </message>
    <message>
        <source>內部速度限制一</source>
        <translation>Speed limit 1</translation>
    </message>
    <message>
        <source>內部速度限制二</source>
        <translation>Speed limit 2</translation>
    </message>
    <message>
        <source>內部速度限制三</source>
        <translation>Speed limit 3</translation>
    </message>
    <message>
        <source>脈波輸入信號型式</source>
        <translation>Pulse input type</translation>
    </message>
    <message>
        <source>電子齒輪比(分子)</source>
        <translation>E-gear numerator</translation>
    </message>
    <message>
        <source>電子齒輪比(分母)</source>
        <translation>E-gear denominator</translation>
    </message>
    <message>
        <source>定位完成範圍</source>
        <translation>In-position range</translation>
    </message>
    <message>
        <source>正轉最大偏差極限</source>
        <translation>Max. forward error</translation>
    </message>
    <message>
        <source>反轉最大偏差極限</source>
        <translation>Max. reverse error</translation>
    </message>
    <message>
        <source>位置增益值</source>
        <translation>Position gain</translation>
    </message>
    <message>
        <source>前饋增益值</source>
        <translation>Feed-forward gain</translation>
    </message>
    <message>
        <source>位置平滑參數</source>
        <translation>Position smoothing</translation>
    </message>
    <message>
        <source>控制模式</source>
        <translation>Control mode</translation>
    </message>
    <message>
        <source>煞車動作時間</source>
        <translation>Brake timing</translation>
    </message>
    <message>
        <source>馬達正/逆轉切換</source>
        <translation>Motor direction</translation>
    </message>
    <message>
        <source>編碼器輸出分週比</source>
        <translation>Encoder divider</translation>
    </message>
    <message>
        <source>類比出力監控選擇</source>
        <translation>Analog monitor</translation>
    </message>
    <message>
        <source>到達判定速度</source>
        <translation>Speed reached level</translation>
    </message>
    <message>
        <source>動態式煞車</source>
        <translation>Dynamic brake</translation>
    </message>
    <message>
        <source>驅動禁止時動作</source>
        <translation>Drive inhibit action</translation>
    </message>
    <message>
        <source>CCW內部扭力限制值</source>
        <translation>CCW torque limit</translation>
    </message>
    <message>
        <source>CW內部扭力限制值</source>
        <translation>CW torque limit</translation>
    </message>
    <message>
        <source>回生阻抗保護位準</source>
        <translation>Regen. protection</translation>
    </message>
    <message>
        <source>驅動器示別碼</source>
        <translation>Drive ID</translation>
    </message>
    <message>
        <source>電子溫度偵測LEVEL</source>
        <translation>Thermal level</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 -3000 ~ 3000</source>
        <translation>Enter a value from -3000 to 3000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 1</source>
        <translation>Enter a value from 0 to 1</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 2</source>
        <translation>Enter a value from 0 to 2</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 1 ~ 9999</source>
        <translation>Enter a value from 1 to 9999</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 10 ~ 1000</source>
        <translation>Enter a value from 10 to 1000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 1 ~ 1000</source>
        <translation>Enter a value from 1 to 1000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 3000</source>
        <translation>Enter a value from 0 to 3000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 100 ~ 5000</source>
        <translation>Enter a value from 100 to 5000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 -9.999 ~ 9.999</source>
        <translation>Enter a value from -9.999 to 9.999</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 -2000 ~ 2000</source>
        <translation>Enter a value from -2000 to 2000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 7 </source>
        <translation>Enter a value from 0 to 7 </translation>
    </message>
    <message>
        <source>請確定輸入的值介於 1 ~ 63 </source>
        <translation>Enter a value from 1 to 63 </translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 4</source>
        <translation>Enter a value from 0 to 4</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 300</source>
        <translation>Enter a value from 0 to 300</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 -300 ~ 0</source>
        <translation>Enter a value from -300 to 0</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 100</source>
        <translation>Enter a value from 0 to 100</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 15</source>
        <translation>Enter a value from 0 to 15</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 150</source>
        <translation>Enter a value from 0 to 150</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 10000</source>
        <translation>Enter a value from 0 to 10000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 30 ~ 300</source>
        <translation>Enter a value from 30 to 300</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 1 ~ 50000</source>
        <translation>Enter a value from 1 to 50000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 50000</source>
        <translation>Enter a value from 0 to 50000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 1 ~ 500000</source>
        <translation>Enter a value from 1 to 500000</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 -500000 ~ -1</source>
        <translation>Enter a value from -500000 to -1</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 500</source>
        <translation>Enter a value from 0 to 500</translation>
    </message>
    <message>
        <source>請確定輸入的值介於 0 ~ 9999</source>
        <translation>Enter a value from 0 to 9999</translation>
    </message>
    <message>
        <source>系統參數名稱</source>
        <translation>System parameter</translation>
    </message>
    <message>
        <source>位置參數名稱</source>
        <translation>Position parameter</translation>
    </message>
    <message>
        <source>速度參數名稱</source>
        <translation>Speed parameter</translation>
    </message>
    <message>
        <source>扭力參數名稱</source>
        <translation>Torque parameter</translation>
    </message>
    <message>
        <source>系統參數</source>
        <translation>System parameters</translation>
    </message>
    <message>
        <source>位置參數</source>
        <translation>Position parameters</translation>
    </message>
    <message>
        <source>速度參數</source>
        <translation>Speed parameters</translation>
    </message>
    <message>
        <source>扭力參數</source>
        <translation>Torque parameters</translation>
    </message>
</context>
<context>
    <name>ParameterFile</name>
    <message>
        <source>第 %1 行：</source>
        <translation>Line %1: </translation>
    </message>
    <message>
        <source>無法使用參數檔：
%1
%2%3</source>
        <translation>Cannot use the parameter file:
%1
%2%3</translation>
    </message>
    <message>
        <source>位址「%1」不對，這一行應是暫存器 %2。</source>
        <translation>Wrong address &quot;%1&quot;: this line should be register %2.</translation>
    </message>
    <message>
        <source>HDT檔(*.HDT);;SRC檔(*.SRC);;所有檔案(*.*)</source>
        <translation>HDT files (*.HDT);;SRC files (*.SRC);;All files (*.*)</translation>
    </message>
    <message>
        <source>找不到含有「.DATA.W」的資料行。</source>
        <translation>No data line with &quot;.DATA.W&quot; found.</translation>
    </message>
    <message>
        <source>資料行有 %1 行，應為 128 行。</source>
        <translation>The file has %1 data lines instead of 128.</translation>
    </message>
    <message>
        <source>
這一行：「%1」
應像：「%2」</source>
        <translation>
This line: &quot;%1&quot;
Should look like: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>這是空行；128 行資料行之間不能有空行或其他行。
應像：「%1」</source>
        <translation>This line is empty; no empty or other lines may come between the 128 data lines.
Should look like: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>找不到數值前的「H&apos;」。</source>
        <translation>No &quot;H&apos;&quot; before the value.</translation>
    </message>
    <message>
        <source>「H&apos;」之後應是四位十六進位數字（0–9、A–F），再接空白。</source>
        <translation>&quot;H&apos;&quot; must be followed by four hexadecimal digits (0–9, A–F) and a space.</translation>
    </message>
    <message>
        <source>找不到數值後的「;」與暫存器位址。</source>
        <translation>No &quot;;&quot; and register address after the value.</translation>
    </message>
    <message>
        <source>這不是一般檔案（可能是管線、裝置或資料夾），無法當作參數檔讀取。</source>
        <translation>This is not a regular file (perhaps a pipe, a device or a folder); it cannot be read as a parameter file.</translation>
    </message>
    <message>
        <source>檔案有 %1 位元組，遠大於參數檔（約 8 KB），不予讀取。</source>
        <translation>The file has %1 bytes, far more than a parameter file (about 8 KB); it is not read.</translation>
    </message>
    <message>
        <source>無法開啟檔案：%1。</source>
        <translation>Cannot open the file: %1.</translation>
    </message>
    <message>
        <source>檔案遠大於參數檔，不予讀取。</source>
        <translation>The file is far larger than a parameter file; it is not read.</translation>
    </message>
</context>
<context>
    <name>ParameterPages</name>
    <message>
        <source>參數設定</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>輸入值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>輸入範圍</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>輸入範圍 %1</source>
        <translation>Range %1</translation>
    </message>
    <message>
        <source>參數讀取進度</source>
        <translation>Parameter reading progress</translation>
    </message>
</context>
<context>
    <name>PortSettings</name>
    <message>
        <source>裝置</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>說明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>製造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>序號</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>（沒有找到序列埠）
</source>
        <translation>(no serial ports found)
</translation>
    </message>
</context>
<context>
    <name>PortSettingsDialog</name>
    <message>
        <source>通訊埠設定</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>序列埠清單</source>
        <translation>Serial ports</translation>
    </message>
    <message>
        <source>重新整理</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>%1：</source>
        <translation>%1:</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>從QX讀取取</source>
        <translation>Read from QX</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QtPrompter</name>
    <message>
        <source>%1 已經存在。
要取代它嗎？</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>ReadAll</name>
    <message>
        <source>資料讀取中...... 0 %</source>
        <translation>Reading data...... 0 %</translation>
    </message>
    <message>
        <source>資料讀取中......%1</source>
        <translation>Reading data......%1</translation>
    </message>
    <message>
        <source>另存新檔</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>暫存器 %1（%2）每次讀到的值都不同：%3。
線路可能受到干擾，讀取已停止，沒有儲存參數檔。</source>
        <translation>Register %1 (%2) read a different value each time: %3.
The line may be disturbed; reading has stopped and no parameter file was saved.</translation>
    </message>
    <message>
        <source>讀取中斷：通訊埠已關閉。已讀取 %1 個暫存器（共 128 個），參數檔沒有儲存。</source>
        <translation>Reading interrupted: the port was closed. %1 of 128 registers were read; the parameter file was not saved.</translation>
    </message>
    <message>
        <source>無法儲存參數檔：
%1
原因：%2
%3</source>
        <translation>Cannot save the parameter file:
%1
Reason: %2
%3</translation>
    </message>
    <message>
        <source>原有的檔案保持不變。</source>
        <translation>The existing file is unchanged.</translation>
    </message>
    <message>
        <source>沒有寫入任何檔案。</source>
        <translation>No file was written.</translation>
    </message>
    <message>
        <source>資料確認中...... 0 %</source>
        <translation>Confirming data...... 0 %</translation>
    </message>
    <message>
        <source>資料確認中......%1</source>
        <translation>Confirming data......%1</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>記錄到檔案</source>
        <translation>Record to file</translation>
    </message>
    <message>
        <source>CSV 檔 (*.csv);;所有檔案 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>無法開始記錄：
%1
%2</source>
        <translation>Cannot start recording:
%1
%2</translation>
    </message>
    <message>
        <source>記錄狀態</source>
        <translation>Recording state</translation>
    </message>
    <message>
        <source>停止記錄</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>記錄到檔案…</source>
        <translation>Record to file…</translation>
    </message>
    <message>
        <source>記錄中：%1 筆</source>
        <translation>Recording: %1 rows</translation>
    </message>
    <message>
        <source>寫入記錄檔失敗，記錄已停止：
%1
%2</source>
        <translation>Writing the recording failed; the recording has stopped:
%1
%2</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>沒有勾選任何通道。請先在「狀態監控」頁勾選要記錄的通道。</source>
        <translation>No channel is ticked. Tick the channels to record on the Monitor page first.</translation>
    </message>
</context>
<context>
    <name>ReplyWatch</name>
    <message>
        <source>%1 秒內沒有可用的回覆：%2</source>
        <translation>no usable reply for %1 s: %2</translation>
    </message>
    <message>
        <source>%1 秒後放棄，已超過 %2 次問答在正常線路上所需的時間：可用回覆 %3 個，不合用 %4 個，逾時 %5 個，重送 %6 次</source>
        <translation>gave up after %1 s, longer than %2 exchanges can take on a working line: %3 usable replies, %4 that did not fit, %5 late, %6 requests sent again</translation>
    </message>
    <message>
        <source>完全沒有收到任何回應（已送出 %1 個命令）</source>
        <translation>nothing at all came back (%1 requests sent)</translation>
    </message>
    <message>
        <source>只有回音：轉接器把 %1 個命令原樣送回，沒有驅動器回答</source>
        <translation>only echo: the adapter sent the %1 requests back, no drive answered</translation>
    </message>
    <message>
        <source>回覆始終不合用：%1 個格式不對或不是十六進位，%2 個在 %3 毫秒的回覆時限之後才到（共收到 %4 個字元）</source>
        <translation>replies that never fit: %1 of the wrong shape or not hexadecimal, %2 after the reply window of %3 ms (%4 characters received)</translation>
    </message>
</context>
<context>
    <name>Runner</name>
    <message>
        <source>未知的命令：%1</source>
        <translation>unknown command %1</translation>
    </message>
    <message>
        <source>無法寫入記錄檔 %1：%2</source>
        <translation>cannot write the trace file %1: %2</translation>
    </message>
    <message>
        <source>無法啟動模擬驅動器：%1</source>
        <translation>cannot start the simulated drive: %1</translation>
    </message>
    <message>
        <source>無法開啟 %1：%2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>通訊埠 %1 發生錯誤：%2</source>
        <translation>the port %1 failed: %2</translation>
    </message>
    <message>
        <source>%1 上的驅動器：%2</source>
        <translation>the drive on %1: %2</translation>
    </message>
    <message>
        <source>每一筆寫入都已確認，但讀回檢查沒有完成；請以此命令檢查驅動器：qxctl --port %1 compare %2</source>
        <translation>every write was confirmed, but reading the registers back did not finish; check the drive with: qxctl --port %1 compare %2</translation>
    </message>
    <message>
        <source>沒有任何寫入得到確認；驅動器可能已收下第一筆。請重新寫入參數檔：%1</source>
        <translation>no write was confirmed; the drive may have taken the first one. Write the file again: %1</translation>
    </message>
    <message>
        <source>驅動器現在只寫入了一部分：%2 個暫存器中已確認 %1 個（%3）；其餘保持原值，寫入中的那一個可能已是新值。請重新寫入參數檔：%4</source>
        <translation>the drive is now partly written: it confirmed %1 of %2 registers (%3); the others hold their old values, the one in progress perhaps the new one. Write the file again: %4</translation>
    </message>
    <message>
        <source>無法儲存 %1：%2</source>
        <translation>cannot save %1: %2</translation>
    </message>
    <message>
        <source>讀取已停止：有暫存器每次讀到的值都不同（線路受到干擾）
%1</source>
        <translation>reading stopped: a register read differently every time (noisy line)
%1</translation>
    </message>
    <message>
        <source>連線：已連線（%1）</source>
        <translation>link:     connected (%1)</translation>
    </message>
    <message>
        <source>版本：%1</source>
        <translation>version:  %1</translation>
    </message>
    <message>
        <source>模式：%1</source>
        <translation>mode:     %1</translation>
    </message>
    <message>
        <source>警報：%1 %2</source>
        <translation>alarm:    %1 %2</translation>
    </message>
    <message>
        <source>%1  %2  檔案 %3  驅動器 %4</source>
        <translation>%1  %2  file %3  drive %4</translation>
    </message>
    <message>
        <source>驅動器已存有參數檔的值</source>
        <translation>the drive already holds the file&apos;s values</translation>
    </message>
    <message>
        <source>
  %1  %2  檔案 %3  驅動器 %4</source>
        <translation>
  %1  %2  file %3  drive %4</translation>
    </message>
    <message>
        <source>確認失敗：%1 個暫存器的值與參數檔不同：%2</source>
        <translation>verification failed: %1 register(s) differ from the file:%2</translation>
    </message>
    <message>
        <source>寫入已停止</source>
        <translation>writing stopped</translation>
    </message>
    <message>
        <source>已寫入 %1 個暫存器%2</source>
        <translation>wrote %1 register(s)%2</translation>
    </message>
    <message>
        <source>，並已讀回確認</source>
        <translation>, verified</translation>
    </message>
    <message>
        <source>不是暫存器位址：%1</source>
        <translation>not a register address: %1</translation>
    </message>
    <message>
        <source>暫存器 %1 不能讀取：%2</source>
        <translation>register %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>應為 位址=值，值為%1，收到的是 %2</source>
        <translation>expected ADDR=VALUE with a %1 value, got %2</translation>
    </message>
    <message>
        <source>十進位 -32768..32767</source>
        <translation>decimal -32768..32767</translation>
    </message>
    <message>
        <source>十六進位 0..FFFF</source>
        <translation>hexadecimal 0..FFFF</translation>
    </message>
    <message>
        <source>暫存器 %1 不能寫入：%2</source>
        <translation>register %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>%1 已寫入（唯寫位址，不讀回）</source>
        <translation>%1 written (write-only: not read back)</translation>
    </message>
    <message>
        <source>暫存器 %1（%2）讀回 %3，不是 %4</source>
        <translation>register %1 (%2) reads back %3, not %4</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>time</translation>
    </message>
</context>
<context>
    <name>SerialSession</name>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>找不到這個裝置。請確認轉接器已接上，或在「設定」→「通訊埠設定…」指定正確的裝置。</source>
        <translation>Device not found. Check that the adapter is plugged in, or choose the right device in Settings → Port settings….</translation>
    </message>
    <message>
        <source>沒有使用這個裝置的權限。請將使用者加入 dialout 群組（sudo usermod -aG dialout 使用者名稱），重新登入後再試。</source>
        <translation>No permission to use this device. Add the user to the dialout group (sudo usermod -aG dialout USER), log in again and retry.</translation>
    </message>
    <message>
        <source>這個裝置正被其他程式使用中。請先關閉該程式再試。</source>
        <translation>Another program is using this device. Close it and try again.</translation>
    </message>
    <message>
        <source>裝置已無法存取，可能是轉接器被拔除。</source>
        <translation>The device cannot be reached any more; the adapter may have been unplugged.</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>無法開啟通訊埠 %1。
%2</source>
        <translation>Cannot open port %1.
%2</translation>
    </message>
    <message>
        <source>通訊埠 %1 發生錯誤，已關閉。
%2
裝置接回後會自動重新連線。</source>
        <translation>Port %1 failed and was closed.
%2
It reconnects by itself when the device is back.</translation>
    </message>
    <message>
        <source>原因：%1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>這個裝置正被其他程式（程序編號 %1）使用中。請先關閉該程式再試。</source>
        <translation>The device is in use by another program (process %1). Close that program and try again.</translation>
    </message>
</context>
<context>
    <name>SingleChartWindow</name>
    <message>
        <source>圖表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>速 度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>座標軸設定</source>
        <translation>Axis</translation>
    </message>
    <message>
        <source>Y軸座標最大值：</source>
        <translation>Y maximum:</translation>
    </message>
    <message>
        <source>Y軸座標最小值：</source>
        <translation>Y minimum:</translation>
    </message>
    <message>
        <source>主要間隔數：</source>
        <translation>Major divisions:</translation>
    </message>
    <message>
        <source>次要間隔數：</source>
        <translation>Minor divisions:</translation>
    </message>
    <message>
        <source>手動設定</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>自動設定</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除曲線,重新抓取資料</source>
        <translation>Clear the curve and start sampling again</translation>
    </message>
    <message>
        <source>模式：啟動</source>
        <translation>Mode: running</translation>
    </message>
    <message>
        <source>模式：暫停</source>
        <translation>Mode: paused</translation>
    </message>
</context>
<context>
    <name>StatusPolling</name>
    <message>
        <source>速度模式</source>
        <translation>Speed mode</translation>
    </message>
    <message>
        <source>位置模式</source>
        <translation>Position mode</translation>
    </message>
    <message>
        <source>扭力模式</source>
        <translation>Torque mode</translation>
    </message>
    <message>
        <source>連線中</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>未連線</source>
        <translation>Not connected</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>沒有權限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>不允許這個操作（沒有權限）</source>
        <translation>operation not permitted (no permission)</translation>
    </message>
    <message>
        <source>檔案系統是唯讀的</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>磁碟空間不足</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>磁碟配額已滿</source>
        <translation>the disk quota is used up</translation>
    </message>
    <message>
        <source>找不到這個檔案或裝置</source>
        <translation>no such file or device</translation>
    </message>
    <message>
        <source>找不到這個裝置</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>裝置讀寫錯誤，可能已被拔除</source>
        <translation>input/output error; the device may have been unplugged</translation>
    </message>
    <message>
        <source>這個裝置不是序列埠</source>
        <translation>this device is not a serial port</translation>
    </message>
    <message>
        <source>裝置正被使用中</source>
        <translation>the device is busy</translation>
    </message>
    <message>
        <source>這是資料夾，不是檔案</source>
        <translation>this is a folder, not a file</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>系統錯誤</source>
        <translation>system error</translation>
    </message>
    <message>
        <source>系統錯誤（%1）</source>
        <translation>system error (%1)</translation>
    </message>
</context>
<context>
    <name>Traffic</name>
    <message>
        <source>送出</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>註記</source>
        <translation>note</translation>
    </message>
</context>
<context>
    <name>TrafficText</name>
    <message>
        <source>讀取 %1</source>
        <translation>Read %1</translation>
    </message>
    <message>
        <source>讀取 %1/0x%2</source>
        <translation>Read %1/0x%2</translation>
    </message>
    <message>
        <source>寫入 %1 = 0x%2</source>
        <translation>Write %1 = 0x%2</translation>
    </message>
    <message>
        <source>回覆 %1</source>
        <translation>Reply %1</translation>
    </message>
    <message>
        <source>確認 ×%1</source>
        <translation>Acknowledged ×%1</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <source>回覆未完</source>
        <translation>Reply incomplete</translation>
    </message>
    <message>
        <source>無法辨識</source>
        <translation>Not recognised</translation>
    </message>
    <message>
        <source>（另 %1 則）</source>
        <translation> (+%1 more)</translation>
    </message>
    <message>
        <source>回音（轉接器送回的命令）</source>
        <translation>Echo (the adapter sent the request back)</translation>
    </message>
</context>
<context>
    <name>TrafficWindow</name>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>原始內容</source>
        <translation>Raw</translation>
    </message>
    <message>
        <source>解讀</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>暫停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>繼續</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>通訊記錄</source>
        <translation>Line traffic</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>儲存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>暫存器位址：</source>
        <translation>Register address:</translation>
    </message>
    <message>
        <source>全部，或如 30、0x30</source>
        <translation>all, or e.g. 30, 0x30</translation>
    </message>
    <message>
        <source>儲存通訊記錄</source>
        <translation>Save line traffic</translation>
    </message>
    <message>
        <source>CSV 檔案 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>無法儲存通訊記錄：
%1
原因：%2</source>
        <translation>Cannot save the line traffic:
%1
Reason: %2</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>請確定已連線。若未連線，請連線後再重執行此功能。</source>
        <translation>Make sure the drive is connected. If it is not, connect it and try again.</translation>
    </message>
</context>
<context>
    <name>TrendChartWindow</name>
    <message>
        <source>圖表</source>
        <translation>Chart</translation>
    </message>
</context>
<context>
    <name>ValueLabel</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>WriteAll</name>
    <message>
        <source>開啟舊檔</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>錯誤訊息</source>
        <translation>Error</translation>
    </message>
    <message>
        <source> 資料寫入中...... 0 %</source>
        <translation> Writing data...... 0 %</translation>
    </message>
    <message>
        <source>資料寫入中......%1%</source>
        <translation>Writing data......%1%</translation>
    </message>
    <message>
        <source>寫入QX</source>
        <translation>Write to QX</translation>
    </message>
    <message>
        <source>寫入已取消：已寫入 %1 個暫存器（共 128 個）。</source>
        <translation>Write cancelled: %1 of 128 registers written.</translation>
    </message>
    <message>
        <source>資料確認中......</source>
        <translation>Checking data......</translation>
    </message>
    <message>
        <source>%1  檔案 %2  讀回 %3  %4
</source>
        <translation>%1  file %2  read back %3  %4
</translation>
    </message>
    <message>
        <source>下列 %1 個暫存器讀回的值與參數檔不同：
%2
要重新寫入這些暫存器嗎？</source>
        <translation>%1 registers read back a value different from the parameter file:
%2
Write these registers again?</translation>
    </message>
    <message>
        <source>寫入未完成：下列 %1 個暫存器的值與參數檔不同。
%2</source>
        <translation>Writing not finished: %1 registers hold values different from the parameter file.
%2</translation>
    </message>
    <message>
        <source>寫入中斷：通訊埠已關閉。驅動器已確認 %1 個暫存器（共 128 個），其餘沒有寫入。</source>
        <translation>Writing interrupted: the port was closed. The drive confirmed %1 of 128 registers; the rest were not written.</translation>
    </message>
</context>
</TS>
