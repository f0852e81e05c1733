<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>pKurevo</name>
    <message>
        <source>ﾂｰﾙ</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>ツール</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>GPS開始</source>
        <translation>Start GPS</translation>
    </message>
    <message>
        <source>新規作成</source>
        <translation>New</translation>
    </message>
    <message>
        <source>開く...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>追加で開く...</source>
        <translation>Append Track...</translation>
    </message>
    <message>
        <source>上書保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>別名保存...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>GPX書き出し...</source>
        <translation>Export GPX...</translation>
    </message>
    <message>
        <source>GPX読み込み...</source>
        <translation>Import GPX...</translation>
    </message>
    <message>
        <source>最新のファイル</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>バージョン情報...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>地図 破棄</source>
        <translation>Close Map</translation>
    </message>
    <message>
        <source>地図 読取</source>
        <translation>Load Map</translation>
    </message>
    <message>
        <source>衛星位置表示</source>
        <translation>Show Satellites</translation>
    </message>
    <message>
        <source>軌跡表示</source>
        <translation>Show Track</translation>
    </message>
    <message>
        <source>軌跡時刻表示</source>
        <translation>Show Track Times</translation>
    </message>
    <message>
        <source>時刻表示</source>
        <translation>Show Date and Time</translation>
    </message>
    <message>
        <source>拡大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>縮小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>未来をセット</source>
        <translation>Set a Time Ahead</translation>
    </message>
    <message>
        <source>1分を加算</source>
        <translation>Add 1 Minute</translation>
    </message>
    <message>
        <source>5分を加算</source>
        <translation>Add 5 Minutes</translation>
    </message>
    <message>
        <source>10分を加算</source>
        <translation>Add 10 Minutes</translation>
    </message>
    <message>
        <source>30分を加算</source>
        <translation>Add 30 Minutes</translation>
    </message>
    <message>
        <source>1時間を加算</source>
        <translation>Add 1 Hour</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>目印の編集...</source>
        <translation>Edit Landmarks...</translation>
    </message>
    <message>
        <source>目印ファイル</source>
        <translation>Landmark File</translation>
    </message>
    <message>
        <source>読み込み</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>書き出し</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>時間差セット</source>
        <translation>Set Target Time</translation>
    </message>
    <message>
        <source>軌跡 5</source>
        <translation>Track: First 5 Points</translation>
    </message>
    <message>
        <source>軌跡範囲...</source>
        <translation>Track Range...</translation>
    </message>
    <message>
        <source>軌跡範囲</source>
        <translation>Track Range</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>地図基点設定</source>
        <translation>Set Map Reference Points</translation>
    </message>
    <message>
        <source>基１</source>
        <translation>Reference 1</translation>
    </message>
    <message>
        <source>基２</source>
        <translation>Reference 2</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>一般設定...</source>
        <translation>General Settings...</translation>
    </message>
    <message>
        <source>アクションキー</source>
        <translation>Action Key</translation>
    </message>
    <message>
        <source>方向キー切替</source>
        <translation>Switch Arrow Keys</translation>
    </message>
    <message>
        <source>ファイルを実行</source>
        <translation>Open Landmark Files</translation>
    </message>
    <message>
        <source>音消し</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>開始＝＞基点１</source>
        <translation>Start =&gt; Reference 1</translation>
    </message>
    <message>
        <source>終了＝＞基点２</source>
        <translation>End =&gt; Reference 2</translation>
    </message>
    <message>
        <source>ここ＝＞基点１</source>
        <translation>Here =&gt; Reference 1</translation>
    </message>
    <message>
        <source>ここ＝＞基点２</source>
        <translation>Here =&gt; Reference 2</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>新規目印</source>
        <translation>New Landmark</translation>
    </message>
    <message>
        <source>地図の検索</source>
        <translation>Find Map</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>方向キー：地図</source>
        <translation>Arrow Keys: Map</translation>
    </message>
    <message>
        <source>方向キー：軌跡</source>
        <translation>Arrow Keys: Track</translation>
    </message>
    <message>
        <source>基点設定</source>
        <translation>Set Reference Points</translation>
    </message>
    <message>
        <source>基点設定中</source>
        <translation>Setting Reference Points</translation>
    </message>
    <message>
        <source>範囲無効</source>
        <translation>Range Not Set</translation>
    </message>
    <message>
        <source>音無し</source>
        <translation>No Sound</translation>
    </message>
    <message>
        <source>音設定(ｺﾝﾊﾟﾈ)</source>
        <translation>Sound Settings (Control Panel)</translation>
    </message>
    <message>
        <source>WEBを開く</source>
        <translation>Open Web Page</translation>
    </message>
    <message>
        <source>画像表示</source>
        <translation>Show Picture</translation>
    </message>
    <message>
        <source>旗を表示</source>
        <translation>Show Flag</translation>
    </message>
    <message>
        <source>範囲を表示</source>
        <translation>Show Range</translation>
    </message>
    <message>
        <source>名前を非表示</source>
        <translation>Hide Name</translation>
    </message>
    <message>
        <source>音声合成</source>
        <translation>Speech</translation>
    </message>
    <message>
        <source>衛星+経緯度</source>
        <translation>Satellites + Position</translation>
    </message>
    <message>
        <source>衛星＋高度+速度</source>
        <translation>Satellites + Altitude + Speed</translation>
    </message>
    <message>
        <source>衛星＋GSV</source>
        <translation>Satellites + GSV</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>GPSレシーバを開いていません。初期化できません</source>
        <translation>The GPS receiver is not open. It cannot be initialised.</translation>
    </message>
    <message>
        <source>軌跡データがありません</source>
        <translation>There is no track data.</translation>
    </message>
    <message>
        <source>軌跡データが少なすぎます</source>
        <translation>The track has too few points.</translation>
    </message>
    <message>
        <source>見つけました。</source>
        <translation>Found a map:</translation>
    </message>
    <message>
        <source>切り替えますか？</source>
        <translation>Switch to it?</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>No map found.</translation>
    </message>
    <message>
        <source>読取に失敗しました</source>
        <translation>The map could not be loaded.</translation>
    </message>
    <message>
        <source>取込に失敗しました</source>
        <translation>The map could not be read in.</translation>
    </message>
    <message>
        <source>地図の画像として読み取れません</source>
        <translation>not readable as a map picture</translation>
    </message>
    <message>
        <source>次回から読み込みませんか?</source>
        <translation>Stop loading it at start?</translation>
    </message>
    <message>
        <source>ビットマップサイズが大きすぎます。</source>
        <translation>The picture is too large.</translation>
    </message>
    <message>
        <source>で読み取りました</source>
        <translation>It was loaded at this size.</translation>
    </message>
    <message>
        <source>DIB生成</source>
        <translation>Drawing surface</translation>
    </message>
    <message>
        <source>GPXとして読み込みますか?</source>
        <translation>Import it as GPX?</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>保存されなかった軌跡をファイルに残せません。</source>
        <translation>The unsaved track could not be kept in a file.</translation>
    </message>
    <message>
        <source>このまま終了すると、書き込めなかった記録は失われます。終了しますか?</source>
        <translation>If you exit now, what could not be written is lost. Exit anyway?</translation>
    </message>
    <message>
        <source>次のファイルに書き込めていません。</source>
        <translation>These files could not be written:</translation>
    </message>
    <message>
        <source>書き込めるようになるまで繰り返し試みます。</source>
        <translation>Writing is retried until it succeeds.</translation>
    </message>
    <message>
        <source>GPXファイルを書き出せませんでした</source>
        <translation>The GPX file could not be written.</translation>
    </message>
    <message>
        <source>GPXファイルを読み取れませんでした</source>
        <translation>The GPX file could not be read.</translation>
    </message>
    <message>
        <source>軌跡の点が3000を超えるため、最後の3000点を読み込みました</source>
        <translation>The track has more than 3000 points; the last 3000 were imported.</translation>
    </message>
    <message>
        <source>無視(はい)</source>
        <translation>Skip (Yes)</translation>
    </message>
    <message>
        <source>追加(いいえ)</source>
        <translation>Add (No)</translation>
    </message>
    <message>
        <source>停止(ｷｬﾝｾﾙ)</source>
        <translation>Stop (Cancel)</translation>
    </message>
    <message>
        <source>書き出しました</source>
        <translation>Exported.</translation>
    </message>
    <message>
        <source>120件以上を登録しようとしました</source>
        <translation>More than 120 landmarks cannot be registered.</translation>
    </message>
    <message>
        <source>ディスクの空きがありません</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>ディスクの使用量が上限に達しています</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>書き込みが許可されていません</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>読み取り専用の場所です</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>フォルダーがありません</source>
        <translation>no such folder</translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあります</source>
        <translation>a folder of that name exists</translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>file name too long</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>ファイルのあるフォルダを開く権限がありません</source>
        <translation>no permission to open the file's folder</translation>
    </message>
    <message>
        <source>ファイルの情報を読み取れません</source>
        <translation>cannot read the file's information</translation>
    </message>
    <message>
        <source>ファイルではなくフォルダです</source>
        <translation>a folder, not a file</translation>
    </message>
    <message>
        <source>普通のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>ファイルを読む権限がありません</source>
        <translation>no permission to read the file</translation>
    </message>
    <message>
        <source>読み取れません</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>軌跡データ(*.mmm)</source>
        <translation>Track data (*.mmm)</translation>
    </message>
    <message>
        <source>ビットマップ(*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>詳細設定</source>
        <translation>Detail Settings</translation>
    </message>
    <message>
        <source>指定時間でリセットする</source>
        <translation>Reset after a set time</translation>
    </message>
    <message>
        <source>分でリセットする</source>
        <translation>minutes to reset</translation>
    </message>
    <message>
        <source>通過リセットで非表示</source>
        <translation>Hide After Pass Reset</translation>
    </message>
    <message>
        <source>通過ログ</source>
        <translation>Pass log</translation>
    </message>
    <message>
        <source>通過時刻を表示</source>
        <translation>Show Pass Time</translation>
    </message>
    <message>
        <source>表示詳細</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>使わない</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>共通ファイル</source>
        <translation>One common file</translation>
    </message>
    <message>
        <source>名称別ファイル</source>
        <translation>A file per name</translation>
    </message>
    <message>
        <source>文章</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文章、回数</source>
        <translation>Text, count</translation>
    </message>
    <message>
        <source>文章、回数、時間差</source>
        <translation>Text, count, time since</translation>
    </message>
    <message>
        <source>文章、時間差</source>
        <translation>Text, time since</translation>
    </message>
    <message>
        <source>文章、規定時間差</source>
        <translation>Text, set time</translation>
    </message>
    <message>
        <source>音声ファイル名</source>
        <translation>Sound file name</translation>
    </message>
    <message>
        <source>数値を入力してください。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>整数を入力してください。</source>
        <translation>Please enter a whole number.</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>書出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>△[上のフォルダへ]</source>
        <translation>△[parent folder]</translation>
    </message>
    <message>
        <source>上書きしますか？</source>
        <translation>Overwrite?</translation>
    </message>
    <message>
        <source>先行アラーム音選択</source>
        <translation>Advance alarm sound</translation>
    </message>
    <message>
        <source>BMPフォルダ</source>
        <translation>Map folder</translation>
    </message>
    <message>
        <source>拡張機能ファイルを使う</source>
        <translation>Use the extension file</translation>
    </message>
    <message>
        <source>立上時に前回BMPを読取る</source>
        <translation>Load the last map at start</translation>
    </message>
    <message>
        <source>立上時にGPSを開始する</source>
        <translation>Start GPS at start</translation>
    </message>
    <message>
        <source>2回目以降メッセージを使用しない</source>
        <translation>Announce only the first pass</translation>
    </message>
    <message>
        <source>BMP自動判別を行う</source>
        <translation>Choose the map automatically</translation>
    </message>
    <message>
        <source>軌跡を5秒毎に取得</source>
        <translation>Record the track every 5 seconds</translation>
    </message>
    <message>
        <source>サスペンド（自動電源OFF)</source>
        <translation>Suspend (automatic power off)</translation>
    </message>
    <message>
        <source>許可</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>鳴らさない</source>
        <translation>No sound</translation>
    </message>
    <message>
        <source>再起動しない</source>
        <translation>No restart</translation>
    </message>
    <message>
        <source>1分後再起動</source>
        <translation>Restart after 1 minute</translation>
    </message>
    <message>
        <source>2分後再起動</source>
        <translation>Restart after 2 minutes</translation>
    </message>
    <message>
        <source>3分後再起動</source>
        <translation>Restart after 3 minutes</translation>
    </message>
    <message>
        <source>4分後再起動</source>
        <translation>Restart after 4 minutes</translation>
    </message>
    <message>
        <source>5分後再起動</source>
        <translation>Restart after 5 minutes</translation>
    </message>
    <message>
        <source>10分後再起動</source>
        <translation>Restart after 10 minutes</translation>
    </message>
    <message>
        <source>20分後再起動</source>
        <translation>Restart after 20 minutes</translation>
    </message>
    <message>
        <source>30分後再起動</source>
        <translation>Restart after 30 minutes</translation>
    </message>
    <message>
        <source>1時間後再起動</source>
        <translation>Restart after 1 hour</translation>
    </message>
    <message>
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>次回の起動から</source>
        <translation>(from the next start)</translation>
    </message>
    <message>
        <source>目印</source>
        <translation>Landmark</translation>
    </message>
    <message>
        <source>登録</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>変更</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>範囲</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>詳</source>
        <translation>More</translation>
    </message>
    <message>
        <source>通過履歴を削除</source>
        <translation>Clear Pass History</translation>
    </message>
    <message>
        <source>緯度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>経度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>120個以上は登録できません</source>
        <translation>No more than 120 landmarks can be registered.</translation>
    </message>
    <message>
        <source>名前を指定してください</source>
        <translation>Please enter a name.</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。ファイル指定を解除します。</source>
        <translation>The file was not found. The file is removed from the landmark.</translation>
    </message>
    <message>
        <source>録音しますか？</source>
        <translation>Record a voice?</translation>
    </message>
    <message>
        <source>この名前では録音できません。</source>
        <translation>A recording cannot have this name.</translation>
    </message>
    <message>
        <source>登録しないで終了します。</source>
        <translation>Close without saving the landmark.</translation>
    </message>
    <message>
        <source>基準点</source>
        <translation>Reference Point</translation>
    </message>
    <message>
        <source>XY座標</source>
        <translation>XY position</translation>
    </message>
    <message>
        <source>WGS84測地系</source>
        <translation>WGS84 datum</translation>
    </message>
    <message>
        <source>Tokyo測地系</source>
        <translation>Tokyo datum</translation>
    </message>
    <message>
        <source>緯度：</source>
        <translation>Latitude:</translation>
    </message>
    <message>
        <source>経度：</source>
        <translation>Longitude:</translation>
    </message>
    <message>
        <source>軌跡範囲指定</source>
        <translation>Track Range</translation>
    </message>
    <message>
        <source>開始点</source>
        <translation>First point</translation>
    </message>
    <message>
        <source>終了点</source>
        <translation>Last point</translation>
    </message>
    <message>
        <source>これ以前を削除</source>
        <translation>Delete points before</translation>
    </message>
    <message>
        <source>これ以降を削除</source>
        <translation>Delete points after</translation>
    </message>
    <message>
        <source>無効な範囲を指定しました</source>
        <translation>The range is not valid.</translation>
    </message>
    <message>
        <source>選択</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>バージョン情報 (Kurevo)</source>
        <translation>About Kurevo</translation>
    </message>
    <message>
        <source>GPS 軌跡記録と地図表示</source>
        <translation>GPS track logger and map viewer</translation>
    </message>
    <message>
        <source>Linux 版</source>
        <translation>for Linux</translation>
    </message>
    <message>
        <source>レシーバ初期化</source>
        <translation>Initialise Receiver</translation>
    </message>
    <message>
        <source>録音</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>● 録音</source>
        <translation>● Record</translation>
    </message>
    <message>
        <source>■ 停止</source>
        <translation>■ Stop</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>録音しました</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>録音できません（音声入力がありません）</source>
        <translation>Cannot record (no sound input)</translation>
    </message>
    <message>
        <source>録音できません（音声ライブラリなし）</source>
        <translation>Cannot record (no sound libraries)</translation>
    </message>
    <message>
        <source>録音中 </source>
        <translation>Recording </translation>
    </message>
    <message>
        <source>開始していません</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>レシーバと通信できません</source>
        <translation>Cannot talk to the receiver</translation>
    </message>
    <message>
        <source>再起動を予約できません</source>
        <translation>Cannot schedule the restart</translation>
    </message>
    <message>
        <source>☆☆☆ レシーバと通信準備中です。☆☆☆</source>
        <translation>☆☆☆ Connecting to the receiver... ☆☆☆</translation>
    </message>
    <message>
        <source>衛星を捕捉中です。</source>
        <translation>Acquiring satellites...</translation>
    </message>
    <message>
        <source>衛星位置を計算しています。</source>
        <translation>Calculating satellite positions...</translation>
    </message>
    <message>
        <source>軌跡データがありません。　　</source>
        <translation>No track data.   </translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>終了</source>
        <comment>mark</comment>
        <translation>End</translation>
    </message>
    <message>
        <source>表示</source>
        <comment>shown</comment>
        <translation>Shown</translation>
    </message>
    <message>
        <source>受信中 %1</source>
        <translation>Fix %1</translation>
    </message>
    <message>
        <source>受信なし %1</source>
        <translation>No fix %1</translation>
    </message>
    <message>
        <source>%1年%2月%3日 %4時%5分%6秒</source>
        <translation>%1-%2-%3 %4:%5:%6</translation>
    </message>
    <message>
        <source>緯度 %1度%2分%3秒</source>
        <translation>Lat %1°%2'%3"</translation>
    </message>
    <message>
        <source>経度 %1度%2分%3秒</source>
        <translation>Lon %1°%2'%3"</translation>
    </message>
    <message>
        <source>高度 %1M  速度：%2km/h  方向:%3</source>
        <translation>Alt %1 m  Speed %2 km/h  Course %3</translation>
    </message>
    <message>
        <source>不正な文を破棄: %1</source>
        <translation>Damaged sentences dropped: %1</translation>
    </message>
    <message>
        <source>%1% 拡大中</source>
        <translation>Zoomed In %1%</translation>
    </message>
    <message>
        <source>%1% 縮小中</source>
        <translation>Zoomed Out %1%</translation>
    </message>
    <message>
        <source>範囲%1-%2/%3</source>
        <translation>Range %1-%2/%3</translation>
    </message>
    <message>
        <source>%1月%2日%3時%4分</source>
        <translation>Target Time %1/%2 %3h%4m</translation>
    </message>
    <message>
        <source>%1の編集</source>
        <translation>Edit %1</translation>
    </message>
    <message>
        <source>%1を開く</source>
        <translation>Open %1</translation>
    </message>
    <message>
        <source>%1 - Kurevo</source>
        <translation>%1 - Kurevo</translation>
    </message>
    <message>
        <source>件数:%1</source>
        <translation>Points: %1</translation>
    </message>
    <message>
        <source>緯度 %1</source>
        <translation>Lat %1</translation>
    </message>
    <message>
        <source>経度 %1</source>
        <translation>Lon %1</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を入力してください。</source>
        <translation>Please enter a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>%1 の変更を登録しますか</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>%1 を削除しますか</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>%1 ★ファイルがありません</source>
        <translation>%1 ★file missing</translation>
    </message>
    <message>
        <source>ファイル %1 を開けません。</source>
        <translation>Cannot open the file %1.</translation>
    </message>
    <message>
        <source>ファイル %1 を保存できません。</source>
        <translation>Cannot save the file %1.</translation>
    </message>
    <message>
        <source>ファイル %1 を読み込めません。</source>
        <translation>Cannot read the file %1.</translation>
    </message>
    <message>
        <source>ファイル %1 に書き込めません。</source>
        <translation>Cannot write to the file %1.</translation>
    </message>
    <message>
        <source>ファイル %1 は軌跡データ(.mmm)ではなくGPXファイルです。</source>
        <translation>The file %1 is a GPX file, not track data (.mmm).</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>目印ファイル %1 が壊れているため読み込めませんでした。</source>
        <translation>The landmark file %1 is damaged and was not loaded.</translation>
    </message>
    <message>
        <source>%1 と同一経緯度の目印[%2]がありました。</source>
        <translation>The landmark [%2] is at the same position as %1.</translation>
    </message>
    <message>
        <source>%1件追加しました</source>
        <translation>Added %1 landmarks.</translation>
    </message>
    <message>
        <source>前回の地図 %1 を読み取れません（%2）。</source>
        <translation>Cannot read the last map %1 (%2).</translation>
    </message>
    <message>
        <source>横:%1-&gt;%2</source>
        <translation>Width: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>縦:%1-&gt;%2</source>
        <translation>Height: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>保存されなかった軌跡の記録 %1 は復元できません。</source>
        <translation>The record of the unsaved track %1 cannot be restored.</translation>
    </message>
    <message>
        <source>記録は %1 に残してあります。</source>
        <translation>The record is kept in %1.</translation>
    </message>
    <message>
        <source>前回保存されなかった軌跡（%1点、%2 まで）があります。復元しますか？</source>
        <translation>There is a track from last time that was not saved (%1 points, up to %2). Restore it?</translation>
    </message>
    <message>
        <source>保存されなかった軌跡をファイル %1 に残しました。</source>
        <translation>The unsaved track was kept in the file %1.</translation>
    </message>
    <message>
        <source>%1点目の緯度が地球上の値ではありません</source>
        <translation>point %1 has a latitude off the earth</translation>
    </message>
    <message>
        <source>%1点目の経度が地球上の値ではありません</source>
        <translation>point %1 has a longitude off the earth</translation>
    </message>
    <message>
        <source>大きさが%1バイトあります (軌跡データは96004バイト)</source>
        <translation>the file has %1 bytes (track data has 96004)</translation>
    </message>
    <message>
        <source>大きさが%1バイトしかありません (軌跡データは96004バイト)</source>
        <translation>the file has only %1 bytes (track data has 96004)</translation>
    </message>
    <message>
        <source>点の数が%1で、0から3000の間にありません</source>
        <translation>the point count %1 is not between 0 and 3000</translation>
    </message>
    <message>
        <source>軌跡データではありません: %1</source>
        <translation>not track data: %1</translation>
    </message>
    <message>
        <source>エラー番号 %1</source>
        <translation>error number %1</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>0 から 100 までの数値を入力してください。</source>
        <translation>Enter a number from 0 to 100.</translation>
    </message>
    <message>
        <source>停止とみなす速度 (km/h)</source>
        <translation>Standing still below (km/h)</translation>
    </message>
    <message>
        <source>平均速度</source>
        <translation>Average speed</translation>
    </message>
    <message>
        <source>所要時間</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>最低点</source>
        <translation>Lowest point</translation>
    </message>
    <message>
        <source>最高点</source>
        <translation>Highest point</translation>
    </message>
    <message>
        <source>最高速度</source>
        <translation>Maximum speed</translation>
    </message>
    <message>
        <source>標高 (m)</source>
        <translation>Elevation (m)</translation>
    </message>
    <message>
        <source>点数</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>移動中の平均速度</source>
        <translation>Average moving speed</translation>
    </message>
    <message>
        <source>移動時間</source>
        <translation>Moving time</translation>
    </message>
    <message>
        <source>累積上昇</source>
        <translation>Total ascent</translation>
    </message>
    <message>
        <source>累積下降</source>
        <translation>Total descent</translation>
    </message>
    <message>
        <source>経過時間 (時:分)</source>
        <translation>Elapsed time (h:min)</translation>
    </message>
    <message>
        <source>距離 (km)</source>
        <translation>Distance (km)</translation>
    </message>
    <message>
        <source>距離</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>軌跡の情報</source>
        <translation>Track Information</translation>
    </message>
    <message>
        <source>軌跡の情報...</source>
        <translation>Track Information...</translation>
    </message>
    <message>
        <source>軌跡全体</source>
        <translation>Whole track</translation>
    </message>
    <message>
        <source>速度 (km/h)</source>
        <translation>Speed (km/h)</translation>
    </message>
    <message>
        <source>選択範囲</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>選択範囲を軌跡範囲に...</source>
        <translation>Selection to Track Range...</translation>
    </message>
    <message>
        <source>区間 %1 (%2 点)</source>
        <translation>Segment %1 (%2 points)</translation>
    </message>
    <message>
        <source>%1  標高 %2  速度 %3  %4</source>
        <translation>%1  altitude %2  speed %3  %4</translation>
    </message>
    <message>
        <source>各基点の当てはめからのずれ</source>
        <translation>Residual of each point from the fit</translation>
    </message>
    <message>
        <source>基点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>ずれ</source>
        <translation>Residual</translation>
    </message>
    <message>
        <source>← 最大</source>
        <translation>← largest</translation>
    </message>
    <message>
        <source> 倍速</source>
        <translation> ×</translation>
    </message>
    <message>
        <source>%1倍速</source>
        <translation>%1× speed</translation>
    </message>
    <message>
        <source>NMEA ログ (*.nmea *.nma *.log *.txt);;すべてのファイル (*)</source>
        <translation>NMEA logs (*.nmea *.nma *.log *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>最速</source>
        <translation>Fastest</translation>
    </message>
    <message>
        <source>速さ</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>GPSレシーバも地図もまだ選ばれていません。</source>
        <translation>No GPS receiver or map has been chosen yet.</translation>
    </message>
    <message>
        <source>はじめに何をしますか?</source>
        <translation>What would you like to do first?</translation>
    </message>
    <message>
        <source>pKurevo へようこそ</source>
        <translation>Welcome to pKurevo</translation>
    </message>
    <message>
        <source>このまま始める</source>
        <translation>Just Start</translation>
    </message>
    <message>
        <source>デモを見る</source>
        <translation>Watch the Demo</translation>
    </message>
    <message>
        <source>レシーバを選ぶ...</source>
        <translation>Choose a Receiver...</translation>
    </message>
    <message>
        <source>軌跡を開く...</source>
        <translation>Open a Track...</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>近い順</source>
        <translation>Nearest first</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>中止しています…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>GPXファイルの読めない部分を除いて読み込みました</source>
        <translation>Parts of the GPX file could not be read and were left out.</translation>
    </message>
    <message>
        <source>GPXファイルを読み込んでいます</source>
        <translation>Reading the GPX file</translation>
    </message>
    <message>
        <source>位置の読めない点: %1点</source>
        <translation>Points without a readable position: %1</translation>
    </message>
    <message>
        <source>読めない高度・時刻: %1個</source>
        <translation>Unreadable altitudes and times: %1</translation>
    </message>
    <message>
        <source>記録したログを再生…</source>
        <translation>Replay a Recorded Log…</translation>
    </message>
    <message>
        <source>軌跡を3000点までにする</source>
        <translation>Keep at most 3000 track points</translation>
    </message>
    <message>
        <source>（JGD2011）</source>
        <translation>(JGD2011)</translation>
    </message>
    <message>
        <source>100kmの区画の2文字がありません。</source>
        <translation>The two letters of the 100 km square are missing.</translation>
    </message>
    <message>
        <source>100kmの区画の文字がこのゾーンにはありません。</source>
        <translation>These 100 km square letters do not exist in this zone.</translation>
    </message>
    <message>
        <source>MGRS 範囲外</source>
        <translation>MGRS: out of range</translation>
    </message>
    <message>
        <source>MGRSの位置を計算できません。</source>
        <translation>Cannot compute the MGRS position.</translation>
    </message>
    <message>
        <source>MGRSの数字が正しくありません。</source>
        <translation>The MGRS digits are not valid.</translation>
    </message>
    <message>
        <source>MGRSの範囲外</source>
        <translation>Outside MGRS</translation>
    </message>
    <message>
        <source>MGRSはゾーン番号から入力してください（例 54SUE8686547698）。</source>
        <translation>Start MGRS with the zone number (e.g. 54SUE8686547698).</translation>
    </message>
    <message>
        <source>UTM 範囲外</source>
        <translation>UTM: out of range</translation>
    </message>
    <message>
        <source>UTMの位置を計算できません。</source>
        <translation>Cannot compute the UTM position.</translation>
    </message>
    <message>
        <source>UTMの範囲外</source>
        <translation>Outside UTM</translation>
    </message>
    <message>
        <source>UTMはゾーン、緯度帯、東、北の順に入力してください（例 54S 386865 3947698）。</source>
        <translation>Enter UTM as zone, band, easting and northing (e.g. 54S 386865 3947698).</translation>
    </message>
    <message>
        <source>UTMゾーンは1〜60です。</source>
        <translation>The UTM zone is 1 to 60.</translation>
    </message>
    <message>
        <source>XとYはメートルの数値で入力してください。</source>
        <translation>Enter X and Y as numbers in metres.</translation>
    </message>
    <message>
        <source>XまたはYがこの系の範囲の外です。</source>
        <translation>X or Y is outside this zone.</translation>
    </message>
    <message>
        <source>この区画は緯度帯%1にありません。</source>
        <translation>This square is not in latitude band %1.</translation>
    </message>
    <message>
        <source>北の値が緯度帯%1に合いません。</source>
        <translation>The northing does not lie in latitude band %1.</translation>
    </message>
    <message>
        <source>ゾーンと緯度帯は「54S」のように入力してください。</source>
        <translation>Enter the zone and band like 54S.</translation>
    </message>
    <message>
        <source>分と秒は0以上60未満で入力してください。</source>
        <translation>Minutes and seconds must be from 0 to less than 60.</translation>
    </message>
    <message>
        <source>北の値が範囲の外です。</source>
        <translation>The northing is out of range.</translation>
    </message>
    <message>
        <source>平面直角 範囲外</source>
        <translation>Plane rect.: out of range</translation>
    </message>
    <message>
        <source>平面直角座標</source>
        <translation>Plane Rectangular</translation>
    </message>
    <message>
        <source>平面直角座標の位置を計算できません。</source>
        <translation>Cannot compute the plane rectangular position.</translation>
    </message>
    <message>
        <source>平面直角座標の範囲外</source>
        <translation>Outside the plane rectangular zones</translation>
    </message>
    <message>
        <source>平面直角座標の系はI〜XIX（1〜19）です。</source>
        <translation>The plane rectangular zone is I to XIX (1 to 19).</translation>
    </message>
    <message>
        <source>平面直角座標は系、X、Yの順に入力してください（例 IX系 X=-36978 Y=-7544）。</source>
        <translation>Enter plane rectangular coordinates as zone, X and Y (e.g. IX X=-36978 Y=-7544).</translation>
    </message>
    <message>
        <source>度分秒</source>
        <translation>Degrees Minutes Seconds</translation>
    </message>
    <message>
        <source>度分（10進）</source>
        <translation>Degrees Decimal Minutes</translation>
    </message>
    <message>
        <source>度（10進）</source>
        <translation>Decimal Degrees</translation>
    </message>
    <message>
        <source>座標の形式が正しくありません。</source>
        <translation>The coordinate format is not valid.</translation>
    </message>
    <message>
        <source>数値が正しくありません：%1</source>
        <translation>Not a valid number: %1</translation>
    </message>
    <message>
        <source>東と北の数字は同じ桁数（1〜5桁）で入力してください。</source>
        <translation>Give the easting and northing the same number of digits (1 to 5).</translation>
    </message>
    <message>
        <source>東と北はメートルの数値で入力してください。</source>
        <translation>Enter the easting and northing as numbers in metres.</translation>
    </message>
    <message>
        <source>東の値がゾーンの外です。</source>
        <translation>The easting is outside the zone.</translation>
    </message>
    <message>
        <source>%1系 X=%2 Y=%3</source>
        <translation>%1 X=%2 Y=%3</translation>
    </message>
    <message>
        <source>JGD2011 %1系 X %2</source>
        <translation>JGD2011 Zone %1  X %2</translation>
    </message>
    <message>
        <source>緯度と経度を度で入力してください（例 35.6667 139.75）。</source>
        <translation>Enter the latitude and longitude in degrees (e.g. 35.6667 139.75).</translation>
    </message>
    <message>
        <source>緯度と経度を度と分で入力してください（例 35 40.0 139 45.0）。</source>
        <translation>Enter the latitude and longitude in degrees and minutes (e.g. 35 40.0 139 45.0).</translation>
    </message>
    <message>
        <source>緯度と経度を度分秒で入力してください（例 35度40分0秒 139度45分0秒）。</source>
        <translation>Enter the latitude and longitude in degrees, minutes and seconds (e.g. 35°40'0" 139°45'0").</translation>
    </message>
    <message>
        <source>緯度は-90〜90度、経度は-180〜180度で入力してください。</source>
        <translation>The latitude must be -90 to 90 degrees and the longitude -180 to 180 degrees.</translation>
    </message>
    <message>
        <source>緯度帯の文字がありません。</source>
        <translation>The latitude band letter is missing.</translation>
    </message>
    <message>
        <source>緯度帯はC〜Xの文字です（IとOは使いません）。</source>
        <translation>The latitude band is a letter from C to X (I and O are not used).</translation>
    </message>
    <message>
        <source>緯度 %1度%2分</source>
        <translation>Lat %1°%2'</translation>
    </message>
    <message>
        <source>経度 %1度%2分</source>
        <translation>Lon %1°%2'</translation>
    </message>
    <message>
        <source>緯度 %1度</source>
        <translation>Lat %1°</translation>
    </message>
    <message>
        <source>経度 %1度</source>
        <translation>Lon %1°</translation>
    </message>
    <message>
        <source>%1度%2分%3秒 %4度%5分%6秒</source>
        <translation>%1°%2'%3" %4°%5'%6"</translation>
    </message>
    <message>
        <source>%1度%2分 %3度%4分</source>
        <translation>%1°%2' %3°%4'</translation>
    </message>
    <message>
        <source>次の点をタップしてください（Escで終了）</source>
        <translation>Tap the next point (Esc to finish)</translation>
    </message>
    <message>
        <source>合計 %1（1区間）</source>
        <translation>Total %1 (1 leg)</translation>
    </message>
    <message>
        <source>合計 %1（%2区間）</source>
        <translation>Total %1 (%2 legs)</translation>
    </message>
    <message>
        <source>区間 %1  方位 %2</source>
        <translation>Leg %1  Bearing %2</translation>
    </message>
    <message>
        <source>始点まで %1</source>
        <translation>Back to start %1</translation>
    </message>
    <message>
        <source>範囲外</source>
        <translation>out of range</translation>
    </message>
    <message>
        <source>軌跡が %1 点あります。.mmm には最後の 3000 点だけ保存できます。GPX で保存しますか？</source>
        <translation>The track has %1 points; a .mmm file keeps only the last 3000.
Save it as GPX instead?</translation>
    </message>
    <message>
        <source>距離を測る</source>
        <translation>Measure Distance</translation>
    </message>
    <message>
        <source>測った線を目印に</source>
        <translation>Measured Line to Landmarks</translation>
    </message>
    <message>
        <source>測った線を軌跡に</source>
        <translation>Measured Line to Track</translation>
    </message>
    <message>
        <source>すべての地図 (%1);;Bitmap (%2);;地理参照付きの地図 (%3)</source>
        <translation>All maps (%1);;Bitmap (%2);;Georeferenced maps (%3)</translation>
    </message>
    <message>
        <source>（%1・%2）</source>
        <translation>(%1, %2)</translation>
    </message>
    <message>
        <source>ここ＝＞基点追加</source>
        <translation>Here =&gt; Add Reference Point</translation>
    </message>
    <message>
        <source>グリッド表示</source>
        <translation>Show Grid</translation>
    </message>
    <message>
        <source>座標の表示</source>
        <translation>Coordinate Format</translation>
    </message>
    <message>
        <source>平面直角座標の系</source>
        <translation>Plane Rectangular Zone</translation>
    </message>
    <message>
        <source>基点の残差（m）</source>
        <translation>Reference point residuals (m)</translation>
    </message>
    <message>
        <source>基点は 30 点までです</source>
        <translation>At most 30 reference points</translation>
    </message>
    <message>
        <source>目印がいっぱいです。測った点の一部だけを登録しました。</source>
        <translation>The landmark list is full; only some of the measured points were added.</translation>
    </message>
    <message>
        <source>地図を開いています</source>
        <translation>Opening the map</translation>
    </message>
    <message>
        <source>地図フォルダを調べています</source>
        <translation>Scanning the map folder</translation>
    </message>
    <message>
        <source>I系</source>
        <translation>Zone I</translation>
    </message>
    <message>
        <source>II系</source>
        <translation>Zone II</translation>
    </message>
    <message>
        <source>III系</source>
        <translation>Zone III</translation>
    </message>
    <message>
        <source>IV系</source>
        <translation>Zone IV</translation>
    </message>
    <message>
        <source>V系</source>
        <translation>Zone V</translation>
    </message>
    <message>
        <source>VI系</source>
        <translation>Zone VI</translation>
    </message>
    <message>
        <source>VII系</source>
        <translation>Zone VII</translation>
    </message>
    <message>
        <source>VIII系</source>
        <translation>Zone VIII</translation>
    </message>
    <message>
        <source>IX系</source>
        <translation>Zone IX</translation>
    </message>
    <message>
        <source>X系</source>
        <translation>Zone X</translation>
    </message>
    <message>
        <source>XI系</source>
        <translation>Zone XI</translation>
    </message>
    <message>
        <source>XII系</source>
        <translation>Zone XII</translation>
    </message>
    <message>
        <source>XIII系</source>
        <translation>Zone XIII</translation>
    </message>
    <message>
        <source>XIV系</source>
        <translation>Zone XIV</translation>
    </message>
    <message>
        <source>XV系</source>
        <translation>Zone XV</translation>
    </message>
    <message>
        <source>XVI系</source>
        <translation>Zone XVI</translation>
    </message>
    <message>
        <source>XVII系</source>
        <translation>Zone XVII</translation>
    </message>
    <message>
        <source>XVIII系</source>
        <translation>Zone XVIII</translation>
    </message>
    <message>
        <source>XIX系</source>
        <translation>Zone XIX</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>軌跡ファイルの時間帯</source>
        <translation>Track file time zone</translation>
    </message>
    <message>
        <source>空欄: このコンピューターの時間帯</source>
        <translation>Empty: this computer&apos;s time zone</translation>
    </message>
    <message>
        <source>軌跡ファイルの時間帯 %1 が見つかりません。このコンピューターの時間帯を使います。</source>
        <translation>The track file time zone %1 is unknown. This computer&apos;s time zone is used instead.</translation>
    </message>
</context>
</TS>
