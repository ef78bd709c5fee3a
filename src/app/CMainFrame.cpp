/*
 * Builds the main window around one CVardexDoc and routes commands to the objects that carry them
 * out. Commands are QAction objects in m_commands, keyed by id; menus, toolbar and
 * triggerCommand() share them, so disabling one takes effect everywhere. The constructor creates
 * panes, then actions, then menus and bars, since later steps use what earlier ones made.
 * Afterwards the document's notices arrive in changed(), which refreshes title, command states and
 * undo actions, while opening and saving go through DocumentCommands.
 */
#include "CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "CAboutDlg.h"
#include "CMenuStyle.h"
#include "CParaView.h"
#include "CPileView.h"
#include "CProfileStrip.h"
#include "CSectionDataView.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CommandIds.h"
#include "EditCommands.h"
#include "LockKeyState.h"
#include "Messages.h"
#include "OfficeCommands.h"
#include "ReportCommands.h"
#include "ToolbarImages.h"
#include "UtilityCommands.h"

namespace vardex {

namespace {

// The literal holds UTF-8 bytes, so updateTitle() decodes it with fromUtf8; Latin-1 would garble
// the Chinese text.
const char* const kAppTitle = "QV-R8非金属超声波探伤仪数据分析处理软件";

QString displayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

CMainFrame::CMainFrame(CVardexDoc& doc, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_programFolder(QCoreApplication::applicationDirPath()) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(programIcon());
    setAcceptDrops(true);
    // Made without a parent at first: the menus take it in createMenus(), and it becomes a child
    // only near the end of the constructor.
    m_menuStyle = new CMenuStyle;
    m_documentCommands = new DocumentCommands(doc, this, this);

    // The order matters: createActions() passes m_table to EditCommands, and the menus and bars
    // look up their actions in m_commands. For an id not yet there, operator[] would insert a null
    // action.
    createPanes();
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    auto* next = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(next, &QShortcut::activated, this, &CMainFrame::focusNextPane);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    connect(previous, &QShortcut::activated, this, &CMainFrame::focusPreviousPane);

    connect(m_paraView, &CParaView::dataFilePicked, m_documentCommands,
            &DocumentCommands::loadFromList);
    connect(m_documentCommands, &DocumentCommands::recentFilesChanged, this,
            &CMainFrame::updateRecentMenu);
    connect(m_documentCommands, &DocumentCommands::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, 4000); });
    // The pick's line stays until the next message.
    connect(m_editCommands, &EditCommands::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // Ctrl+Z in a field being typed in is the field's own undo first.
    qApp->installEventFilter(new EditorUndoKeys(this));

    // The menus' style is the frame's last child, so it outlives the menus when the
    // frame's children are deleted.
    m_menuStyle->setParent(this);
    // Subscribed once everything that changed() uses exists. The three calls below set the first
    // state without waiting for a notice.
    m_doc.subscribe(this);
    updateRecentMenu();
    updateTitle();
    updateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The base class deletes the child widgets after this body, so the frame leaves the notice
    // list before they go. The document must still exist at this point.
    m_doc.unsubscribe(this);
}

void CMainFrame::changed(const ChangeNotice& n) {
    switch (n.kind) {
    case ChangeKind::Loaded:
    case ChangeKind::Released:
    case ChangeKind::CurrentProfile:
    case ChangeKind::ProfileAdded:
    case ChangeKind::ProfileRemoved:
        // Any of these kinds may change which profile is current, or leave none, so title, command
        // states and undo actions are all refreshed.
        updateTitle();
        updateCommandStates();
        m_editCommands->updateActions();
        break;
    case ChangeKind::PointsDeleted:
        m_editCommands->updateActions(); // the last point may have gone
        break;
    case ChangeKind::Modified:
        updateTitle();
        break;
    default:
        break;
    }
}

// --- panes ------------------------------------------------------------------------------

void CMainFrame::createPanes() {
    // Two nested splitters: the outer one sets CParaView left of the inner one, which stacks the
    // table pane over the report view.
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_outer->setChildrenCollapsible(true);
    m_outer->setFrameShape(QFrame::NoFrame);
    m_paraView = new CParaView(m_doc, m_outer);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_inner->setObjectName(QStringLiteral("innerSplitter"));
    m_inner->setChildrenCollapsible(true);
    m_inner->setFrameShape(QFrame::StyledPanel);
    // The profile strip stands above the table, in the table's pane.
    auto* tablePane = new QWidget(m_inner);
    tablePane->setObjectName(QStringLiteral("tablePane"));
    auto* column = new QVBoxLayout(tablePane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_profileStrip = new CProfileStrip(m_doc, tablePane);
    m_table = new CSectionDataView(m_doc, tablePane);
    column->addWidget(m_profileStrip);
    column->addWidget(m_table, 1);
    m_reportView = new CVardexView(m_doc, m_inner);

    // The panes can be dragged down to nothing.
    for (QWidget* pane :
         {static_cast<QWidget*>(m_paraView), static_cast<QWidget*>(m_inner), tablePane,
          static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_reportView)})
        pane->setMinimumSize(0, 0);
    // The order of these calls gives the pane indexes 0 and 1 that the stretch factors and sizes
    // below refer to.
    m_outer->addWidget(m_paraView);
    m_outer->addWidget(m_inner);
    m_inner->addWidget(tablePane);
    m_inner->addWidget(m_reportView);
    // The left pane and the table keep their size when the window grows; the report view
    // takes the rest.
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    m_inner->setStretchFactor(0, 0);
    m_inner->setStretchFactor(1, 1);
    // The 1000 is only a starting value; the splitter fits the sizes to the space it has.
    m_outer->setSizes({kParaViewWidth, 1000});
    m_inner->setSizes({kTableHeight, 1000});
    setCentralWidget(m_outer);
}

// --- commands -----------------------------------------------------------------------------

QAction* CMainFrame::addCommand(int id, const QString& text, const QString& tips,
                                const QKeySequence& shortcut) {
    // The frame owns the action, and m_commands finds it by id. Using an id twice would leave the
    // first action out of reach of commandAction().
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    // tips: "status-bar text\ntooltip", as the resource strings of the commands.
    const QStringList parts = tips.split(QLatin1Char('\n'));
    // Tips without a line break give the same text to status bar and tooltip, because value(1,
    // ...) falls back to the first part.
    action->setStatusTip(parts.value(0));
    action->setToolTip(parts.value(1, parts.value(0)));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_commands[id] = action;
    return action;
}

void CMainFrame::createActions() {
    QWidget* self = this;
    // The frame is the context object of each handler, so none runs after the frame is gone.
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };

    on(addCommand(cmd::FileNew, QStringLiteral("新建(&N)\tCtrl+N"),
                  QStringLiteral("建立新文档\n新建"), QKeySequence(Qt::CTRL | Qt::Key_N)),
       [this] { m_documentCommands->newDocument(); });
    QAction* open =
        addCommand(cmd::FileOpen, QStringLiteral("打开(&O)...\tCtrl+O"),
                   QStringLiteral("打开一个现有文档\n打开"), QKeySequence(Qt::CTRL | Qt::Key_O));
    on(open, [this] { m_documentCommands->chooseAndOpen(); });
    on(addCommand(cmd::FileOpenPile, QStringLiteral("打开桩的多个剖面..."),
                  QStringLiteral("把一根桩的几个剖面文件一起打开\n打开桩的多个剖面")),
       [this] { m_documentCommands->chooseAndOpenPile(); });
    QAction* save =
        addCommand(cmd::FileSave, QStringLiteral("保存(&S)\tCtrl+S"),
                   QStringLiteral("保存活动文档\n保存"), QKeySequence(Qt::CTRL | Qt::Key_S));
    on(save, [this] { m_documentCommands->saveDocument(); });
    QAction* print =
        addCommand(cmd::FilePrint, QStringLiteral("打印(&P)...\tCtrl+P"),
                   QStringLiteral("打印活动文档\n打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // reportPile() is evaluated at the click, so the printout takes the pile result of that
    // moment, not one from start-up. Preview and PDF export do the same.
    on(print, [this, self] { printReport(self, m_doc, reportPile()); });
    QAction* preview = addCommand(cmd::FilePrintPreview, QStringLiteral("打印预览(&V)"),
                                  QStringLiteral("显示整页\n打印预览"));
    on(preview, [this, self] { previewReport(self, m_doc, reportPile()); });
    on(addCommand(cmd::FileExportPdf, QStringLiteral("导出PDF..."),
                  QStringLiteral("把检测报告保存为PDF文件\n导出PDF")),
       [this] { onExportPdf(); });
    on(addCommand(cmd::FilePrintSetup, QStringLiteral("打印设置(&R)..."),
                  QStringLiteral("改变打印机及打印选项\n打印设置")),
       [this] { onPrintSetup(); });
    // One action per slot of the recent list, made once and without text; updateRecentMenu() gives
    // it text and visibility. The handler captures the slot number, not a path, so it opens
    // whatever stands in that slot when clicked.
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        QAction* recent =
            addCommand(cmd::FileMruFirst + i, QString(), QStringLiteral("打开该文档\n最近文件"));
        on(recent, [this, i] { m_documentCommands->openRecent(i); });
        m_recentActions[std::size_t(i)] = recent;
    }
    on(addCommand(cmd::AppExit, QStringLiteral("退出(&X)"),
                  QStringLiteral("退出应用程序；提示保存文档\n退出")),
       [this] { close(); });

    QAction* undo =
        addCommand(cmd::EditUndo, EditCommands::undoText({}),
                   QStringLiteral("撤销上一步修改\n撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = addCommand(cmd::EditRedo, EditCommands::redoText({}),
                               QStringLiteral("重做撤销的修改\n重做"));
    // Redo has two key sequences and addCommand() takes one, so both are set here.
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* autoPick =
        addCommand(cmd::AutoPick, QStringLiteral("自动判读首波..."),
                   QStringLiteral("自动判读当前剖面（或选中测点）的首波\n自动判读首波"));
    // Undo, redo and the picker get no handler through on(): EditCommands receives the actions
    // themselves, and changed() asks it to update them. m_table must exist by now.
    m_editCommands = new EditCommands(m_doc, this, m_table, undo, redo, autoPick, this);
    undo->setIcon(QIcon(extraToolbarImage(ExtraToolbarImage::Undo)));
    redo->setIcon(QIcon(extraToolbarImage(ExtraToolbarImage::Redo)));
    autoPick->setIcon(QIcon(extraToolbarImage(ExtraToolbarImage::AutoPick)));

    QAction* word = addCommand(cmd::ExportWord, QStringLiteral("数据导入WORD"),
                               QStringLiteral("把检测结果导入WORD文档\n数据导入WORD"));
    on(word, [this, self] { exportWordCommand(self, m_doc); });
    QAction* excel = addCommand(cmd::ExportExcel, QStringLiteral("数据导入Excel"),
                                QStringLiteral("把检测结果导入Excel表格\n数据导入Excel"));
    on(excel, [this, self] { exportExcelCommand(self, m_doc); });
    QAction* params = addCommand(cmd::PrintParameters, QStringLiteral("打印参数"),
                                 QStringLiteral("设置报告的打印参数\n打印参数"));
    on(params, [self] { showPrintParamDialog(self); });

    QAction* toolbar = addCommand(cmd::ViewToolbar, QStringLiteral("工具栏(&T)"),
                                  QStringLiteral("显示或隐藏工具栏\n显隐工具栏"));
    // Checked before createToolBar() connects toggled, so this sets the mark without acting on a
    // toolbar.
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    QAction* statusBarItem = addCommand(cmd::ViewStatusBar, QStringLiteral("状态栏(&S)"),
                                        QStringLiteral("显示或隐藏状态栏\n显隐状态栏"));
    statusBarItem->setCheckable(true);
    statusBarItem->setChecked(true);

    QAction* about = addCommand(cmd::AppAbout, QStringLiteral("关于 Vardex(&A)..."),
                                QStringLiteral("显示程序信息、版本号和版权\n关于"));
    on(about, [self] {
        CAboutDlg dialog(self);
        dialog.exec();
    });
    on(addCommand(cmd::HelpFinder, QStringLiteral("联机帮助(&H)\tCtrl+H"),
                  QStringLiteral("打开本程序的使用说明\n帮助"), QKeySequence(Qt::CTRL | Qt::Key_H)),
       [this, self] { openOnlineHelp(self, m_programFolder); });
    on(addCommand(cmd::Calculator, QStringLiteral("计算器"), QStringLiteral("启动计算器\n计算器")),
       [self] { runCalculator(self); });
    on(addCommand(cmd::Feedback, QStringLiteral("意见反馈"),
                  QStringLiteral("给我们发送意见和建议\n意见反馈")),
       [self] { sendFeedback(self); });
    on(addCommand(cmd::CompanyWebsite, QStringLiteral("登录我公司网站"),
                  QStringLiteral("在浏览器中访问我公司网站\n公司网站")),
       [self] { openCompanyWebsite(self); });

    // The toolbar's images, in button order, beside their commands in the menus too.
    const int withImages[kToolbarImageCount] = {
        cmd::FileOpen,        cmd::FileSave,         cmd::ExportExcel, cmd::ExportWord,
        cmd::PrintParameters, cmd::FilePrintPreview, cmd::FilePrint,   cmd::AppAbout};
    // The position in withImages is the image number, so the two must keep the same order: image 0
    // goes to FileOpen. Each id must already be in m_commands, or setIcon() would be called on a
    // null pointer.
    for (int k = 0; k < kToolbarImageCount; ++k)
        m_commands[withImages[k]]->setIcon(QIcon(toolbarImage(k)));
}

void CMainFrame::createMenus() {
    QMenuBar* bar = menuBar();
    auto popup = [&](const QString& title) {
        QMenu* menu = bar->addMenu(title);
        // setStyle() does not take ownership, so one style can serve all the menus, and the frame
        // has to keep it alive for them.
        menu->setStyle(m_menuStyle);
        return menu;
    };
    QMenu* file = popup(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(m_commands[cmd::FileNew]);
    file->addAction(m_commands[cmd::FileOpen]);
    file->addAction(m_commands[cmd::FileOpenPile]);
    file->addAction(m_commands[cmd::FileSave]);
    file->addSeparator();
    file->addAction(m_commands[cmd::FilePrint]);
    file->addAction(m_commands[cmd::FilePrintPreview]);
    file->addAction(m_commands[cmd::FileExportPdf]);
    file->addAction(m_commands[cmd::FilePrintSetup]);
    file->addSeparator();
    // A disabled line that stands in while the recent list is empty; updateRecentMenu() hides it
    // once there is a path.
    m_recentPlaceholder = file->addAction(QStringLiteral("最近文件"));
    m_recentPlaceholder->setEnabled(false);
    // All slots go in now, used or not, so the menu need not be rebuilt when the list changes;
    // unused slots are hidden.
    for (QAction* recent : m_recentActions)
        file->addAction(recent);
    file->addSeparator();
    file->addAction(m_commands[cmd::AppExit]);

    QMenu* edit = popup(QStringLiteral("编辑(&D)"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addAction(m_commands[cmd::EditUndo]);
    edit->addAction(m_commands[cmd::EditRedo]);

    QMenu* tools = popup(QStringLiteral("工具(&E)"));
    tools->setObjectName(QStringLiteral("menuTools"));
    tools->addAction(m_commands[cmd::ExportWord]);
    tools->addSeparator();
    tools->addAction(m_commands[cmd::ExportExcel]);
    tools->addSeparator();
    tools->addAction(m_commands[cmd::AutoPick]);

    QMenu* view = popup(QStringLiteral("查看(&V)"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addAction(m_commands[cmd::ViewToolbar]);
    view->addAction(m_commands[cmd::ViewStatusBar]);

    QMenu* help = popup(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menuHelp"));
    for (int id :
         {cmd::AppAbout, cmd::HelpFinder, cmd::Calculator, cmd::Feedback, cmd::CompanyWebsite})
        help->addAction(m_commands[id]);
}

void CMainFrame::createToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("工具栏"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBar128"));
    m_toolBar->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // 0 marks a separator, so a command with id 0 could not be placed here.
    const int buttons[] = {cmd::FileOpen,
                           0,
                           cmd::FileSave,
                           0,
                           cmd::EditUndo,
                           cmd::EditRedo,
                           0,
                           cmd::AutoPick,
                           0,
                           cmd::ExportExcel,
                           cmd::ExportWord,
                           0,
                           cmd::PrintParameters,
                           cmd::FilePrintPreview,
                           cmd::FilePrint,
                           0,
                           cmd::AppAbout};
    for (int id : buttons) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_commands[id]);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    QAction* toggle = m_commands[cmd::ViewToolbar];
    // The menu item drives the toolbar, and visibilityChanged brings back changes made elsewhere,
    // such as in the main window's own context menu. The two do not chase each other, since
    // setChecked() emits toggled only when the state really changes.
    connect(toggle, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, toggle, [this, toggle](bool) {
        // A toolbar hidden with its window stays "shown" for the menu.
        if (!isMinimized() && isVisible())
            toggle->setChecked(m_toolBar->isVisible());
    });
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    // An ordinary widget, so a temporary message covers 就绪 while it shows; the lock labels are
    // permanent widgets and stay visible.
    auto* ready = new QLabel(QStringLiteral("就绪"), bar);
    ready->setObjectName(QStringLiteral("statusReady"));
    bar->addWidget(ready, 1);
    // The order caps, num, scroll must match the array in updateLockIndicators(), which reaches
    // the labels by index.
    const QString names[3] = {QStringLiteral("大写"), QStringLiteral("数字"),
                              QStringLiteral("滚动")};
    for (int k = 0; k < 3; ++k) {
        auto* label = new QLabel(names[k], bar);
        label->setObjectName(QStringLiteral("indicator%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(names[k]) + 12);
        bar->addPermanentWidget(label);
        m_lockLabels[k] = label;
    }
    QAction* toggle = m_commands[cmd::ViewStatusBar];
    connect(toggle, &QAction::toggled, bar, &QStatusBar::setVisible);

    // The lock keys are read again a few times a second (there is no notice of a
    // change); where the platform cannot tell, the indicators stay grey.
    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(300);
    connect(m_lockTimer, &QTimer::timeout, this, &CMainFrame::updateLockIndicators);
    // Read at once so that the labels are right before the first tick after 300 ms. The timer
    // starts only where the query gives an answer.
    updateLockIndicators();
    if (queryLockKeys())
        m_lockTimer->start();
}

void CMainFrame::updateLockIndicators() {
    // Without an answer keys is empty, and each && stops before reading through it, so all three
    // labels turn grey.
    const std::optional<LockKeys> keys = queryLockKeys();
    const bool on[3] = {keys && keys->capsLock, keys && keys->numLock, keys && keys->scrollLock};
    for (int k = 0; k < 3; ++k)
        m_lockLabels[k]->setEnabled(on[k]);
}

QAction* CMainFrame::commandAction(int id) const {
    // find() is used because operator[] would add a null entry for an unknown id.
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

bool CMainFrame::triggerCommand(int id) {
    QAction* action = commandAction(id);
    // An unknown, disabled or hidden command, such as an empty recent-file slot, returns false and
    // nothing runs.
    if (!action || !action->isEnabled() || !action->isVisible())
        return false;
    action->trigger();
    return true;
}

// --- title and states ----------------------------------------------------------------------

QString CMainFrame::titleDocumentName() const {
    return m_documentCommands->documentName();
}

void CMainFrame::updateTitle() {
    const QString app = QString::fromUtf8(kAppTitle);
    const QString name = titleDocumentName();
    // [*] is Qt's placeholder for the modified mark: it shows as * while the window is flagged as
    // modified and as nothing otherwise. The title must contain it for setWindowModified() below
    // to have a visible effect. A document named a.dat gives a.dat[*] - followed by the program's
    // title.
    setWindowTitle(name.isEmpty() ? app + QStringLiteral("[*]")
                                  : name + QStringLiteral("[*] - ") + app);
    setWindowModified(m_doc.isModified());
}

void CMainFrame::updateCommandStates() {
    // Without a current profile there is nothing to save, print or export. Disabling the shared
    // action also stops its shortcut and triggerCommand(). Commands outside this list, such as
    // opening a file, stay as they are.
    const bool loaded = m_doc.currentProfile() != nullptr;
    for (int id : {cmd::FileSave, cmd::FilePrint, cmd::FilePrintPreview, cmd::FileExportPdf,
                   cmd::ExportWord, cmd::ExportExcel})
        m_commands[id]->setEnabled(loaded);
}

ReportPileSource CMainFrame::reportPile() const {
    // The report prints the analysis the 桩身完整性 page shows.
    if (m_doc.profileCount() < 2)
        return {};
    return ReportPileSource::of(m_reportView->pilePage()->result());
}

void CMainFrame::onExportPdf() {
    // For an empty path there is nothing to announce, and the status bar stays as it is.
    const QString written = exportReportPdf(this, m_doc, reportPile());
    if (!written.isEmpty())
        statusBar()->showMessage(QStringLiteral("已保存 %1").arg(displayPath(written)), 4000);
}

void CMainFrame::updateRecentMenu() {
    const QStringList& paths = m_documentCommands->recentFiles().paths();
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        QAction* action = m_recentActions[std::size_t(i)];
        // With two stored paths, slots 0 and 1 show them, and the others are hidden, disabled and
        // cleared. The hidden actions remain in the menu for later paths.
        const bool used = i < paths.size();
        action->setVisible(used);
        action->setEnabled(used);
        action->setText(used ? RecentFileList::menuText(i, paths[i]) : QString());
        action->setStatusTip(used ? QStringLiteral("打开 %1").arg(displayPath(paths[i]))
                                  : QString());
    }
    if (m_recentPlaceholder)
        m_recentPlaceholder->setVisible(paths.isEmpty());
}

void CMainFrame::onPrintSetup() {
    showPrintSetup(this);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // The same filter as in dropEvent(), so the cursor promises only files that a drop will hand
    // on. A drag that is not accepted here leads to no drop.
    if (!DocumentCommands::droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QStringList files = DocumentCommands::droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    m_documentCommands->openDropped(files);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A false return from confirmRelease() vetoes the close, and ignore() keeps the window open.
    // The exit command calls close(), so it passes through here as well.
    if (!m_documentCommands->confirmRelease()) {
        event->ignore();
        return;
    }
    event->accept();
}

// --- focus ------------------------------------------------------------------------------------

void CMainFrame::focusNextPane() {
    moveFocus(+1);
}
void CMainFrame::focusPreviousPane() {
    moveFocus(-1);
}

// Moves the keyboard focus one pane on or back in the cycle CParaView, table, report view. It
// finds the pane that holds the focus, picks its neighbour, and then looks for the widget in there
// that should get the focus.
void CMainFrame::moveFocus(int step) {
    QWidget* panes[3] = {m_paraView, m_table, m_reportView};
    QWidget* focus = QApplication::focusWidget();
    // -1 stands for a focus outside the three panes, for example in the profile strip, or for no
    // focus at all.
    int current = -1;
    for (int k = 0; k < 3; ++k)
        if (focus && (focus == panes[k] || panes[k]->isAncestorOf(focus)))
            current = k;
    // From outside, F6 enters the first pane and Shift+F6 the last. Otherwise the + 3 keeps the
    // sum from going negative: pane 0 with step -1 gives 2 % 3 = 2, and pane 2 with step +1 gives
    // 6 % 3 = 0.
    int next = current < 0 ? (step > 0 ? 0 : 2) : (current + step + 3) % 3;
    QWidget* pane = panes[next];
    // The first control of the pane that takes the keyboard, else the pane itself.
    QWidget* target = nullptr;
    if (pane->focusPolicy() & Qt::TabFocus)
        target = pane;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // pane. Widgets of other panes may lie in between; they are passed over and do not end the
    // search. A target already set above skips the loop.
    for (QWidget* w = pane->nextInFocusChain(); !target && w && w != pane;
         w = w->nextInFocusChain()) {
        if (!pane->isAncestorOf(w))
            continue;
        // isVisibleTo(pane) leaves out controls hidden inside the pane, such as those on a page
        // not shown, which could not take the focus usefully.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(pane))
            target = w;
    }
    (target ? target : pane)->setFocus(Qt::ShortcutFocusReason);
}

} // namespace vardex
