<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>pKurevo</name>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 を開けません: %2</translation>
    </message>
    <message>
        <source>cannot read %1: larger than %2 bytes</source>
        <translation>%1 を読み取れません: %2 バイトより大きいファイルです</translation>
    </message>
    <message>
        <source>cannot read %1: is a folder</source>
        <translation>%1 を読み取れません: フォルダです</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file</source>
        <translation>%1 を読み取れません: 普通のファイルではありません</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 を読み取れません: %2</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1 を作成できません: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>cannot replace %1: %2</source>
        <translation>%1 を置き換えられません: %2</translation>
    </message>
    <message>
        <source>cannot make the new file durable in its folder: %1: %2</source>
        <translation>新しいファイルをフォルダに確定できません: %1: %2</translation>
    </message>
    <message>
        <source>not a GPX file: the XML is damaged (%1 at byte %2)</source>
        <translation>GPXファイルではありません: XMLが壊れています（%2バイト目: %1）</translation>
    </message>
    <message>
        <source>not a GPX file: its root element is &lt;%1&gt;</source>
        <translation>GPXファイルではありません: ルート要素が &lt;%1&gt; です</translation>
    </message>
    <message>
        <source>track point %1 has no valid lat and lon</source>
        <translation>軌跡の%1点目に正しい緯度・経度 (lat, lon) がありません</translation>
    </message>
    <message>
        <source>track point %1 has a lat or lon off the earth</source>
        <translation>軌跡の%1点目の緯度か経度が地球上の値ではありません</translation>
    </message>
    <message>
        <source>track point %1 has an invalid &lt;ele&gt;</source>
        <translation>軌跡の%1点目の &lt;ele&gt; が正しくありません</translation>
    </message>
    <message>
        <source>track point %1 has an invalid &lt;time&gt;</source>
        <translation>軌跡の%1点目の &lt;time&gt; が正しくありません</translation>
    </message>
    <message>
        <source>waypoint %1 has no valid lat and lon</source>
        <translation>%1番目の目印に正しい緯度・経度 (lat, lon) がありません</translation>
    </message>
    <message>
        <source>waypoint %1 has an invalid &lt;time&gt;</source>
        <translation>%1番目の目印の &lt;time&gt; が正しくありません</translation>
    </message>
    <message>
        <source>waypoint %1 has an invalid %2</source>
        <translation>%1番目の目印の %2 が正しくありません</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>no track points in the GPX file</source>
        <translation>GPXファイルに軌跡の点がありません</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>そのようなファイルやフォルダーはありません</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>許可がありません</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>フォルダーです</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>フォルダーではありません</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>ディスクの空きがありません</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>ファイルがすでにあります</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>ディスクの使用量が上限に達しています</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>シンボリックリンクの階層が多すぎます</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>デバイスが使用中です</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>そのようなデバイスはありません</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>そのようなデバイスやアドレスはありません</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>引数が正しくありません</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>メモリーを確保できません</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>接続を拒否されました</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>接続がタイムアウトしました</translation>
    </message>
    <message>
        <source>File was not found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>Error reading from file/stream</source>
        <translation>ファイルを読み取れません</translation>
    </message>
    <message>
        <source>Could not allocate memory</source>
        <translation>メモリーを確保できません</translation>
    </message>
    <message>
        <source>Internal error occurred</source>
        <translation>内部エラーが起きました</translation>
    </message>
    <message>
        <source>Could not determine tag type</source>
        <translation>タグの種類がわかりません</translation>
    </message>
    <message>
        <source>Error parsing document declaration/processing instruction</source>
        <translation>XML宣言か処理命令が正しくありません</translation>
    </message>
    <message>
        <source>Error parsing comment</source>
        <translation>コメントが正しくありません</translation>
    </message>
    <message>
        <source>Error parsing CDATA section</source>
        <translation>CDATAセクションが正しくありません</translation>
    </message>
    <message>
        <source>Error parsing document type declaration</source>
        <translation>文書型宣言が正しくありません</translation>
    </message>
    <message>
        <source>Error parsing PCDATA section</source>
        <translation>テキストが正しくありません</translation>
    </message>
    <message>
        <source>Error parsing start element tag</source>
        <translation>開始タグが正しくありません</translation>
    </message>
    <message>
        <source>Error parsing element attribute</source>
        <translation>属性が正しくありません</translation>
    </message>
    <message>
        <source>Error parsing end element tag</source>
        <translation>終了タグが正しくありません</translation>
    </message>
    <message>
        <source>Start-end tags mismatch</source>
        <translation>開始タグと終了タグが対応していません</translation>
    </message>
    <message>
        <source>No document element found</source>
        <translation>文書の要素がありません</translation>
    </message>
</context>
</TS>
