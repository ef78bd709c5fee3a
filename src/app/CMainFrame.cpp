#include "CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "AppSettings.h"
#include "CAboutDlg.h"
#include "CGraphView.h"
#include "CMenuStyle.h"
#include "CParaView.h"
#include "CProfile.h"
#include "CSectionDataModel.h"
#include "CSectionDataView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "CommandIds.h"
#include "LockKeyState.h"
#include "Messages.h"
#include "OfficeCommands.h"
#include "ReportCommands.h"
#include "ToolbarImages.h"
#include "UtilityCommands.h"

namespace vardex {

namespace {

CMainFrame* g_frame = nullptr;

const char* const kAppTitle = "QV-R8非金属超声波探伤仪数据分析处理软件";

// File > Open's filter: raw data files with the extension in any letter case.
QString rawFileFilter() {
    return QStringLiteral("原始数据文件 (*.CS *.cs *.Cs *.cS);;所有文件 (*)");
}

QStringList chooseWithDialog(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QStringLiteral("打开"), folder, rawFileFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开(&O)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型(&T):"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::string toLocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString fromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString displayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

CMainFrame* CMainFrame::instance() {
    return g_frame;
}

CMainFrame::CMainFrame(CVardexDoc& doc, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_chooseFiles(chooseWithDialog),
      m_programFolder(QCoreApplication::applicationDirPath()) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(programIcon());
    setAcceptDrops(true);
    m_menuStyle = new CMenuStyle;

    createPanes();
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    auto* next = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(next, &QShortcut::activated, this, &CMainFrame::focusNextPane);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    connect(previous, &QShortcut::activated, this, &CMainFrame::focusPreviousPane);

    connect(m_paraView, &CParaView::dataFilePicked, this,
            [this](const QString& path) { loadFromList(path); });

    // The menus' style is the frame's last child, so it outlives the menus when the
    // frame's children are deleted.
    m_menuStyle->setParent(this);
    g_frame = this;
    m_doc.setViewRefresher(this);
    updateRecentMenu();
    updateTitle();
}

CMainFrame::~CMainFrame() {
    m_doc.setViewRefresher(nullptr);
    if (g_frame == this)
        g_frame = nullptr;
}

// --- panes ------------------------------------------------------------------------------

void CMainFrame::createPanes() {
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_outer->setChildrenCollapsible(true);
    m_outer->setFrameShape(QFrame::NoFrame);
    m_paraView = new CParaView(m_doc, m_outer);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_inner->setObjectName(QStringLiteral("innerSplitter"));
    m_inner->setChildrenCollapsible(true);
    m_inner->setFrameShape(QFrame::StyledPanel);
    m_table = new CSectionDataView(m_doc, m_inner);
    m_reportView = new CVardexView(m_doc, m_inner);

    // The panes can be dragged down to nothing.
    for (QWidget* pane : {static_cast<QWidget*>(m_paraView), static_cast<QWidget*>(m_inner),
                          static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_reportView)})
        pane->setMinimumSize(0, 0);
    m_outer->addWidget(m_paraView);
    m_outer->addWidget(m_inner);
    m_inner->addWidget(m_table);
    m_inner->addWidget(m_reportView);
    // The left pane and the table keep their size when the window grows; the report view
    // takes the rest.
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    m_inner->setStretchFactor(0, 0);
    m_inner->setStretchFactor(1, 1);
    m_outer->setSizes({kParaViewWidth, 1000});
    m_inner->setSizes({kTableHeight, 1000});
    setCentralWidget(m_outer);

    // Every change of the table's rows is a recomputation or an edit: the defect chart
    // shows the same points and repaints with it.
    QAbstractItemModel* model = m_table->model();
    connect(model, &QAbstractItemModel::modelReset, this, &CMainFrame::repaintDefectChart);
    connect(model, &QAbstractItemModel::dataChanged, this, &CMainFrame::repaintDefectChart);
}

// --- commands -----------------------------------------------------------------------------

QAction* CMainFrame::addCommand(int id, const QString& text, const QString& tips,
                                const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    // tips: "status-bar text\ntooltip", as the resource strings of the commands.
    const QStringList parts = tips.split(QLatin1Char('\n'));
    action->setStatusTip(parts.value(0));
    action->setToolTip(parts.value(1, parts.value(0)));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_commands[id] = action;
    return action;
}

void CMainFrame::createActions() {
    QWidget* self = this;
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };

    on(addCommand(cmd::FileNew, QStringLiteral("新建(&N)\tCtrl+N"),
                  QStringLiteral("建立新文档\n新建"), QKeySequence(Qt::CTRL | Qt::Key_N)),
       [this] { newDocument(); });
    QAction* open =
        addCommand(cmd::FileOpen, QStringLiteral("打开(&O)...\tCtrl+O"),
                   QStringLiteral("打开一个现有文档\n打开"), QKeySequence(Qt::CTRL | Qt::Key_O));
    on(open, [this] { onFileOpen(); });
    QAction* save =
        addCommand(cmd::FileSave, QStringLiteral("保存(&S)\tCtrl+S"),
                   QStringLiteral("保存活动文档\n保存"), QKeySequence(Qt::CTRL | Qt::Key_S));
    on(save, [this] { saveDocument(); });
    QAction* print =
        addCommand(cmd::FilePrint, QStringLiteral("打印(&P)...\tCtrl+P"),
                   QStringLiteral("打印活动文档\n打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    on(print, [this, self] { printReport(self, m_doc); });
    QAction* preview = addCommand(cmd::FilePrintPreview, QStringLiteral("打印预览(&V)"),
                                  QStringLiteral("显示整页\n打印预览"));
    on(preview, [this, self] { previewReport(self, m_doc); });
    on(addCommand(cmd::FileExportPdf, QStringLiteral("导出PDF..."),
                  QStringLiteral("把检测报告保存为PDF文件\n导出PDF")),
       [this, self] { exportReportPdf(self, m_doc); });
    on(addCommand(cmd::FilePrintSetup, QStringLiteral("打印设置(&R)..."),
                  QStringLiteral("改变打印机及打印选项\n打印设置")),
       [this] { onPrintSetup(); });
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        QAction* recent =
            addCommand(cmd::FileMruFirst + i, QString(), QStringLiteral("打开该文档\n最近文件"));
        on(recent, [this, i] { onRecentFile(i); });
        m_recentActions[std::size_t(i)] = recent;
    }
    on(addCommand(cmd::AppExit, QStringLiteral("退出(&X)"),
                  QStringLiteral("退出应用程序；提示保存文档\n退出")),
       [this] { close(); });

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
    for (int k = 0; k < kToolbarImageCount; ++k)
        m_commands[withImages[k]]->setIcon(QIcon(toolbarImage(k)));
}

void CMainFrame::createMenus() {
    QMenuBar* bar = menuBar();
    auto popup = [&](const QString& title) {
        QMenu* menu = bar->addMenu(title);
        menu->setStyle(m_menuStyle);
        return menu;
    };
    QMenu* file = popup(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(m_commands[cmd::FileNew]);
    file->addAction(m_commands[cmd::FileOpen]);
    file->addAction(m_commands[cmd::FileSave]);
    file->addSeparator();
    file->addAction(m_commands[cmd::FilePrint]);
    file->addAction(m_commands[cmd::FilePrintPreview]);
    file->addAction(m_commands[cmd::FileExportPdf]);
    file->addAction(m_commands[cmd::FilePrintSetup]);
    file->addSeparator();
    m_recentPlaceholder = file->addAction(QStringLiteral("最近文件"));
    m_recentPlaceholder->setEnabled(false);
    for (QAction* recent : m_recentActions)
        file->addAction(recent);
    file->addSeparator();
    file->addAction(m_commands[cmd::AppExit]);

    QMenu* tools = popup(QStringLiteral("工具(&E)"));
    tools->setObjectName(QStringLiteral("menuTools"));
    tools->addAction(m_commands[cmd::ExportWord]);
    tools->addSeparator();
    tools->addAction(m_commands[cmd::ExportExcel]);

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
    const int buttons[] = {cmd::FileOpen,
                           0,
                           cmd::FileSave,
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
    connect(toggle, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, toggle, [this, toggle](bool) {
        // A toolbar hidden with its window stays "shown" for the menu.
        if (!isMinimized() && isVisible())
            toggle->setChecked(m_toolBar->isVisible());
    });
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    auto* ready = new QLabel(QStringLiteral("就绪"), bar);
    ready->setObjectName(QStringLiteral("statusReady"));
    bar->addWidget(ready, 1);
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
    updateLockIndicators();
    if (queryLockKeys())
        m_lockTimer->start();
}

void CMainFrame::updateLockIndicators() {
    const std::optional<LockKeys> keys = queryLockKeys();
    const bool on[3] = {keys && keys->capsLock, keys && keys->numLock, keys && keys->scrollLock};
    for (int k = 0; k < 3; ++k)
        m_lockLabels[k]->setEnabled(on[k]);
}

QAction* CMainFrame::commandAction(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

bool CMainFrame::triggerCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled() || !action->isVisible())
        return false;
    action->trigger();
    return true;
}

// --- document commands ----------------------------------------------------------------------

QString CMainFrame::titleDocumentName() const {
    return m_titlePath.isEmpty() ? QString() : QFileInfo(m_titlePath).fileName();
}

void CMainFrame::updateTitle() {
    const QString app = QString::fromUtf8(kAppTitle);
    const QString name = m_doc.currentProfile() ? titleDocumentName() : QString();
    setWindowTitle(name.isEmpty() ? app + QStringLiteral("[*]")
                                  : name + QStringLiteral("[*] - ") + app);
    setWindowModified(m_doc.isModified());
}

bool CMainFrame::confirmRelease() {
    if (!m_doc.isModified())
        return true;
    const QString name = QFileInfo(fromLocalPath(m_doc.dataPaths()[0])).fileName();
    switch (askSaveChanges(this, name)) {
    case SaveChoice::Save:
        return saveDocument();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
    default:
        return false;
    }
}

bool CMainFrame::openDocumentFile(const QString& path) {
    return openFile(path) == OpenOutcome::Opened;
}

CMainFrame::OpenOutcome CMainFrame::openFile(const QString& given) {
    if (!confirmRelease())
        return OpenOutcome::Cancelled;
    // The document keeps the full path: File > Save writes there whatever the working
    // folder is by then.
    const QString path = QFileInfo(given).absoluteFilePath();
    const ReadResult result = m_doc.OnOpenDocument(toLocalPath(path));
    if (result.refused()) {
        showError(this, QStringLiteral("无法打开文件“%1”。\n%2")
                            .arg(displayPath(path), QString::fromStdString(result.message())));
        return OpenOutcome::Refused;
    }
    m_titlePath = path;
    m_recent.add(m_titlePath);
    updateRecentMenu();
    updateTitle();
    if (!result.problems.empty())
        showWarning(this, QStringLiteral("文件“%1”已打开，但有以下问题:\n%2")
                              .arg(displayPath(path), QString::fromStdString(result.message())));
    return OpenOutcome::Opened;
}

bool CMainFrame::loadFromList(const QString& given) {
    if (!confirmRelease())
        return false;
    const QString path = QFileInfo(given).absoluteFilePath();
    const ReadResult result = m_doc.loadFromList(toLocalPath(path));
    if (result.refused()) {
        showError(this, QStringLiteral("无法打开文件“%1”。\n%2")
                            .arg(displayPath(path), QString::fromStdString(result.message())));
        return false;
    }
    updateTitle();
    if (!result.problems.empty())
        showWarning(this, QStringLiteral("文件“%1”已打开，但有以下问题:\n%2")
                              .arg(displayPath(path), QString::fromStdString(result.message())));
    return true;
}

bool CMainFrame::saveDocument() {
    if (!m_doc.currentProfile())
        return true;
    std::string error;
    if (!m_doc.saveProfile(&error)) {
        showError(this, QStringLiteral("无法保存文件“%1”。\n%2\n原来的文件没有被改动。")
                            .arg(displayPath(fromLocalPath(m_doc.dataPaths()[0])),
                                 QString::fromStdString(error)));
        return false;
    }
    updateTitle();
    statusBar()->showMessage(
        QStringLiteral("已保存 %1").arg(displayPath(fromLocalPath(m_doc.dataPaths()[0]))), 4000);
    return true;
}

void CMainFrame::newDocument() {
    if (!confirmRelease())
        return;
    m_doc.releaseProfiles();
    m_titlePath.clear();
    rebuildTable();
    refreshFields();
    redrawSingleWave();
    repaintWavePage();
    updateTitle();
}

void CMainFrame::onFileOpen() {
    const QStringList chosen = m_chooseFiles(this, settings::lastOpenFolder());
    if (chosen.isEmpty())
        return;
    // Several files may be chosen; each passes through the first slot and the last one
    // chosen is opened.
    for (const QString& path : chosen)
        m_openPaths[0] = path;
    settings::setLastOpenFolder(QFileInfo(m_openPaths[0]).absolutePath());
    openDocumentFile(m_openPaths[0]);
}

void CMainFrame::onRecentFile(int index) {
    if (index < 0 || index >= m_recent.paths().size())
        return;
    const QString path = m_recent.paths()[index];
    // An entry that no longer leads to a readable test leaves the list.
    if (openFile(path) == OpenOutcome::Refused) {
        m_recent.remove(path);
        updateRecentMenu();
    }
}

void CMainFrame::updateRecentMenu() {
    const QStringList& paths = m_recent.paths();
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        QAction* action = m_recentActions[std::size_t(i)];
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

QString CMainFrame::droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QString last;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            last = url.toLocalFile();
    return last;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened after the drop has finished, so that the source program is not held by
    // the question or a message.
    QMetaObject::invokeMethod(
        this, [this, file] { openDocumentFile(file); }, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!confirmRelease()) {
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

void CMainFrame::moveFocus(int step) {
    QWidget* panes[3] = {m_paraView, m_table, m_reportView};
    QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int k = 0; k < 3; ++k)
        if (focus && (focus == panes[k] || panes[k]->isAncestorOf(focus)))
            current = k;
    int next = current < 0 ? (step > 0 ? 0 : 2) : (current + step + 3) % 3;
    QWidget* pane = panes[next];
    // The first control of the pane that takes the keyboard, else the pane itself.
    QWidget* target = nullptr;
    if (pane->focusPolicy() & Qt::TabFocus)
        target = pane;
    for (QWidget* w = pane->nextInFocusChain(); !target && w && w != pane;
         w = w->nextInFocusChain()) {
        if (!pane->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(pane))
            target = w;
    }
    (target ? target : pane)->setFocus(Qt::ShortcutFocusReason);
}

// --- ViewRefresher --------------------------------------------------------------------------

void CMainFrame::refreshFields() {
    m_paraView->refreshFields();
}
void CMainFrame::refreshCurrentPoint() {
    m_paraView->refreshCurrentPoint();
}
void CMainFrame::listDataFiles(const std::string& path) {
    m_paraView->listDataFiles(fromLocalPath(path));
}
void CMainFrame::rebuildTable() {
    m_table->rebuildTable();
}
void CMainFrame::fillTable() {
    m_table->fillTable();
}
void CMainFrame::refreshCurrentRows() {
    m_table->refreshCurrentRows();
}

void CMainFrame::redrawSingleWave() {
    if (CSingleWaveCtrl* wave = m_paraView->singleWave())
        wave->redraw();
}

void CMainFrame::repaintWavePage() {
    if (m_reportView->isWavePageShown())
        m_reportView->wavePage()->update();
}

void CMainFrame::repaintDefectChart() {
    if (CGraphView* chart = m_reportView->defectChartPage())
        chart->update();
}

void CMainFrame::modifiedChanged(bool) {
    updateTitle();
}

} // namespace vardex
