#pragma once
// The command numbers of the window's menus and toolbar. Menu items, toolbar buttons and
// the tests all name a command by its number.

namespace vardex::cmd {

constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileOpenPile = 32840; // "打开桩的多个剖面...", after 打开
constexpr int FileSave = 57603;
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintPreview = 32797;
constexpr int FileExportPdf = 32814; // "导出PDF...", after 打印预览
constexpr int FileMruFirst = 57616;  // the recent-file list: 57616 .. 57619
constexpr int FileMruCount = 4;
constexpr int AppExit = 57665;

constexpr int EditUndo = 57643; // "撤销", names its step
constexpr int EditRedo = 57644; // "重做"
constexpr int AutoPick = 32815; // "自动判读首波...", in 工具 and on the toolbar

constexpr int ExportWord = 32773;
constexpr int ExportExcel = 32772;
constexpr int PrintParameters = 32771; // toolbar only

constexpr int ViewToolbar = 59392;
constexpr int ViewStatusBar = 59393;

constexpr int AppAbout = 57664;
constexpr int HelpFinder = 57670;
constexpr int Calculator = 32811;
constexpr int Feedback = 32812;
constexpr int CompanyWebsite = 32813;

} // namespace vardex::cmd
