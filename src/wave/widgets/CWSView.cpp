#include "CWSView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "BitmapWriter.h"
#include "CVardexDoc.h"
#include "Messages.h"
#include "PictureFile.h"
#include "PointFields.h"
#include "WavePicture.h"
#include "WaveText.h"

namespace vardex {

namespace {

// Wide enough for the whole trace (it ends at x = 572) and the two-pixel highlight.
constexpr int kExtentWidth = 580;
// Wave-train pictures of more points than this show their progress.
constexpr int kProgressPoints = 2000;

const QRgb kCurrentRowColour = qRgb(255, 0, 0);
const QRgb kHoverRowColour = qRgb(0, 0, 255);

const QString kOverwriteQuestion = QStringLiteral("指定的文件名已经存在,是否覆盖原来的文件?");
// The pictures are saved as bitmaps, or as PNG files when the name ends in .png.
const QString kPictureFilter = QStringLiteral("位图文件(*.bmp);;PNG图片(*.png)");

// The suffix a name filter asks for: "png" of "PNG图片(*.png)".
QString filterSuffix(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return {};
    const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
    return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

QString defaultSaveFileName(QWidget* parent, const QString& filter, const QString& suffix,
                            const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(suffix);
    // A name typed without its suffix takes the one of the filter in use.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& chosen) {
                         if (const QString s = filterSuffix(chosen); !s.isEmpty())
                             dialog.setDefaultSuffix(s);
                     });
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    // The commands ask their own questions about existing files.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool defaultAskYesNo(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, messageCaption(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

CWSView::CWSView(CVardexDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_dialogs{defaultSaveFileName, defaultAskYesNo} {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The rows paint their own white background. The viewport is not marked opaque, so that a
    // repaint asked of the page itself (the frame's update() after a point was selected
    // elsewhere) reaches the rows too.
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page and line steps of the extent, not of the window: a page is a tenth of the
    // train, a line a tenth of a page. The bars' own page step stays the window's size so that
    // their thumbs show how much of the train is in view.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { applyStepAction(action, true); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { applyStepAction(action, false); });
    resetExtent();
    m_doc.subscribe(this);
}

CWSView::~CWSView() {
    m_doc.unsubscribe(this);
}

void CWSView::changed(const ChangeNotice& n) {
    if (n.replacesCurrent()) {
        syncExtent();
        viewport()->update();
        return;
    }
    if (n.profile != m_doc.currentProfileId())
        return;
    switch (n.kind) {
    case ChangeKind::Selection:
        if (!m_selecting)
            if (const CProfile* p = m_doc.currentProfile(); p && p->currentPointOrNull())
                ensureRowVisible(p->currentPoint());
        viewport()->update();
        break;
    case ChangeKind::PointsInserted:
    case ChangeKind::PointsDeleted:
        // The train is one row longer or shorter at once.
        resetExtent();
        viewport()->update();
        break;
    case ChangeKind::PointValues:
        // The rows draw the waveforms and their delays and the labels (orange for review),
        // not the values the table edits.
        if (n.fields & (pointfield::Wave | pointfield::Marks))
            viewport()->update();
        break;
    default:
        break;
    }
}

void CWSView::setDialogs(WaveViewDialogs dialogs) {
    if (!dialogs.saveFileName)
        dialogs.saveFileName = defaultSaveFileName;
    if (!dialogs.askYesNo)
        dialogs.askYesNo = defaultAskYesNo;
    m_dialogs = std::move(dialogs);
}

WaveRowStyle CWSView::rowStyle() const {
    WaveRowStyle style;
    style.delayNormalise = m_delayNormalise != 0;
    style.fillSide = m_fillSide;
    style.fillEnabled = m_fillEnabled != 0;
    return style;
}

void CWSView::drawWaveRows(QPainter& painter, bool shifted, const QRect& area) const {
    const CProfile* profile = m_doc.currentProfile();
    if (!profile)
        return;
    WaveRowStyle style = rowStyle();
    style.markReview = true; // on screen only; the saved picture stays black
    vardex::drawWaveRows(painter, *profile, style, area,
                         shifted ? -verticalScrollBar()->value() : 0);
}

void CWSView::drawWaveRow(QPainter& painter, int index, const QColor& textColour,
                          const QColor& penColour, bool shifted) const {
    const CProfile* profile = m_doc.currentProfile();
    if (!profile)
        return;
    vardex::drawWaveRow(painter, *profile, rowStyle(), index, textColour, penColour,
                        shifted ? -verticalScrollBar()->value() : 0);
}

// --- extent and scrolling -------------------------------------------------------------------

void CWSView::resetExtent() {
    const CProfile* profile = m_doc.currentProfile();
    m_extentProfile = m_doc.currentProfileId();
    m_extentPoints = profile ? profile->pointCount() : 0;
    const int height = kWaveRowHeight * m_extentPoints;
    const int width = profile ? kExtentWidth : 0;
    // On a long test a tenth of the train is thousands of rows, and a wheel notch would
    // jump past most of the pile: the steps stop growing at those of a 300-point test
    // (a page of 30 rows, a line of 3), which they equal up to that size.
    m_pageStepV = std::clamp(height / 10, 1, 30 * kWaveRowHeight);
    m_lineStepV = std::max(1, m_pageStepV / 10);
    m_pageStepH = std::max(1, width / 10);
    m_lineStepH = std::max(1, m_pageStepH / 10);

    const QSize view = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, height - view.height()));
    v->setPageStep(std::max(1, view.height()));
    v->setSingleStep(m_lineStepV);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, width - view.width()));
    h->setPageStep(std::max(1, view.width()));
    h->setSingleStep(m_lineStepH);
}

void CWSView::syncExtent() {
    const CProfile* profile = m_doc.currentProfile();
    const ProfileId id = m_doc.currentProfileId();
    if (id != m_extentProfile || (profile ? profile->pointCount() : 0) != m_extentPoints) {
        const bool otherTest = id != m_extentProfile;
        resetExtent();
        if (otherTest) {
            verticalScrollBar()->setValue(0);
            horizontalScrollBar()->setValue(0);
        }
    }
}

void CWSView::ensureRowVisible(int index) {
    QScrollBar* bar = verticalScrollBar();
    const int top = index * kWaveRowHeight;
    const int bottom = top + kWaveRowHeight;
    const int height = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(std::min(top, bottom - height)); // a window lower than a row: its top
}

void CWSView::applyStepAction(int action, bool vertical) {
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const int page = vertical ? m_pageStepV : m_pageStepH;
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(bar->value() + page);
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(bar->value() - page);
}

void CWSView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    resetExtent();
}

void CWSView::scrollContentsBy(int, int) {
    // The rows are drawn again for the new position (a few rows: cheap); the hover highlight
    // waits for the next mouse move.
    m_hoverRow = -1;
    viewport()->update();
}

void CWSView::wheelEvent(QWheelEvent* event) {
    // The scroll view's wheel: wheelScrollLines line steps a notch, at most a page.
    const bool horizontal = event->angleDelta().x() != 0 && event->angleDelta().y() == 0;
    const int delta = horizontal ? event->angleDelta().x() : event->angleDelta().y();
    m_wheelRemainder += delta * QApplication::wheelScrollLines();
    const int lines = m_wheelRemainder / 120;
    m_wheelRemainder -= lines * 120;
    if (lines == 0) {
        event->accept();
        return;
    }
    QScrollBar* bar = horizontal || (event->modifiers() & Qt::ShiftModifier) ? horizontalScrollBar()
                                                                             : verticalScrollBar();
    const bool vertical = bar == verticalScrollBar();
    const int line = vertical ? m_lineStepV : m_lineStepH;
    const int page = vertical ? m_pageStepV : m_pageStepH;
    const int pixels = std::clamp(lines * line, -page, page);
    bar->setValue(bar->value() - pixels);
    event->accept();
}

// --- painting and the mouse -------------------------------------------------------------------

void CWSView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const CProfile* profile = m_doc.currentProfile();
    syncExtent();
    if (!profile)
        return;
    const int dx = horizontalScrollBar()->value();
    painter.translate(-dx, 0);
    painter.setPen(Qt::black);
    // The clip test looks at the whole window, so an exposed strip is drawn exactly as the
    // rows around it; the painter's clip keeps the work to the strip.
    drawWaveRows(painter, true, viewport()->rect().translated(dx, 0));
    if (m_hoverRow >= 0)
        drawWaveRow(painter, m_hoverRow, kHoverRowColour, kHoverRowColour, true);
    if (profile->currentPointOrNull())
        drawWaveRow(painter, profile->currentPoint(), kCurrentRowColour, kCurrentRowColour, true);
}

int CWSView::rowAt(int viewportY) const {
    const int y = viewportY + verticalScrollBar()->value();
    return y < 0 ? -1 : y / kWaveRowHeight;
}

void CWSView::mouseMoveEvent(QMouseEvent* event) {
    const int row = m_doc.currentProfile() ? rowAt(int(event->position().y())) : -1;
    if (row != m_hoverRow) {
        m_hoverRow = row;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool CWSView::viewportEvent(QEvent* event) {
    // The mouse left the rows (for the scroll bars or another window): no row is under it.
    if (event->type() == QEvent::Leave && m_hoverRow != -1) {
        m_hoverRow = -1;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CWSView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (!m_doc.currentProfile())
        return;
    // Row under the click; x plays no part. The other panes follow the notice.
    m_selecting = true;
    m_doc.selectPoint(rowAt(int(event->position().y())));
    m_selecting = false;
    m_hoverRow = -1;
    viewport()->update();
}

void CWSView::keyPressEvent(QKeyEvent* event) {
    const CProfile* profile = m_doc.currentProfile();
    const int n = profile ? profile->pointCount() : 0;
    if (n == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The keys walk the current point; without one they start at the first or last point.
    const int page = std::max(1, viewport()->height() / kWaveRowHeight);
    const int current = profile->currentPointOrNull() ? profile->currentPoint() : -1;
    int next = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        next = current < 0 ? n - 1 : current - 1;
        break;
    case Qt::Key_Down:
        next = current < 0 ? 0 : current + 1;
        break;
    case Qt::Key_PageUp:
        next = current < 0 ? 0 : current - page;
        break;
    case Qt::Key_PageDown:
        next = current < 0 ? 0 : current + page;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    m_doc.selectPoint(std::clamp(next, 0, n - 1));
    event->accept();
}

// --- the context menu ------------------------------------------------------------------------

QMenu* CWSView::createContextMenu(QWidget* parent) {
    const CProfile* profile = m_doc.currentProfile();
    auto* menu = new QMenu(parent);
    auto add = [&](const char* text, void (CWSView::*command)(), bool enabled) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    QAction* negative = add("负填充", &CWSView::fillNegative, true);
    QAction* positive = add("正填充", &CWSView::fillPositive, true);
    QAction* none = add("不填充", &CWSView::fillNone, true);
    // The marks show the settings in force; they change nothing of the commands.
    negative->setCheckable(true);
    negative->setChecked(m_fillEnabled && m_fillSide == 1);
    positive->setCheckable(true);
    positive->setChecked(m_fillEnabled && m_fillSide == 0);
    none->setCheckable(true);
    none->setChecked(!m_fillEnabled);
    menu->addSeparator();
    QAction* delay = add("延迟归一", &CWSView::toggleDelayNormalise, true);
    delay->setCheckable(true);
    delay->setChecked(m_delayNormalise != 0);
    add("插入测点", &CWSView::insertPointCommand,
        profile && profile->currentIsEndPoint() == 1 && profile->pointCount() < kMaxPoints);
    add("删除测点", &CWSView::deletePointCommand, profile && profile->hasCurrentPoint() == 1);
    add("波形复制", &CWSView::copyWave, true);
    add("波形粘贴", &CWSView::pasteWave, m_clipboardFull == 1);
    add("保存波形图片", &CWSView::saveWavePicture, true);
    add("保存波形数据", &CWSView::saveWaveData, true);
    add("保存波列图片", &CWSView::saveWaveTrainPicture, true);
    return menu;
}

void CWSView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(this);
    menu->exec(event->globalPos());
    delete menu;
}

void CWSView::fillNegative() {
    m_fillSide = 1;
    m_fillEnabled = 1;
    viewport()->update();
}

void CWSView::fillPositive() {
    m_fillSide = 0;
    m_fillEnabled = 1;
    viewport()->update();
}

void CWSView::fillNone() {
    m_fillEnabled = 0;
    viewport()->update();
}

void CWSView::toggleDelayNormalise() {
    m_delayNormalise = !m_delayNormalise;
    viewport()->update();
}

void CWSView::insertPointCommand() {
    m_doc.insertPoint();
}

void CWSView::deletePointCommand() {
    m_doc.deletePoint();
}

void CWSView::copyWave() {
    const CProfile* profile = m_doc.currentProfile();
    const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr;
    if (!point)
        return;
    copyWaveFields(*point, m_waveClipboard);
    m_clipboardFull = 1;
}

void CWSView::pasteWave() {
    // The pasted values are not recomputed into the statistics; the current point's row,
    // read-outs and wave show them at once through the paste's notice.
    if (m_doc.pasteWave(m_waveClipboard))
        m_clipboardFull = 0;
}

// --- the save commands -------------------------------------------------------------------------

bool CWSView::confirmOverwrite(const QString& path) {
    return !QFileInfo::exists(path) || m_dialogs.askYesNo(this, kOverwriteQuestion);
}

QString CWSView::proposedSavePath(const QString& suffix, bool forCurrentPoint) const {
    const std::string& raw = m_doc.currentPath();
    if (raw.empty())
        return {};
    const QFileInfo file(QString::fromStdString(raw));
    QString name = file.completeBaseName();
    const CProfile* profile = m_doc.currentProfile();
    const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr;
    if (forCurrentPoint && point) {
        // The point as the table names it; its number when the label is empty.
        QString label = QString::fromStdString(pointLabelText(*point)).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("%1").arg(profile->currentPoint() + 1, 3, 10, QLatin1Char('0'));
        label.replace(QLatin1Char('/'), QLatin1Char('_'));
        name += QLatin1Char('_') + label;
    }
    return file.absoluteDir().filePath(name + QLatin1Char('.') + suffix);
}

// The format the chosen name asks for; another picture format is refused with a message.
std::optional<PictureFormat> CWSView::chosenPictureFormat(const QString& path) {
    const std::optional<PictureFormat> format = pictureFormatForPath(path.toStdString());
    if (!format)
        showError(
            this,
            QStringLiteral("不能保存为这种图片格式:\n%1\n可以保存为位图文件(.bmp)或PNG图片(.png)。")
                .arg(path));
    return format;
}

void CWSView::saveWavePicture() {
    const QImage picture = makeWavePicture(m_doc.currentProfile());
    if (picture.isNull()) {
        showError(this, QStringLiteral("内存不足,无法创建波形图片。"));
        return;
    }
    const QString path = m_dialogs.saveFileName(this, kPictureFilter, QStringLiteral("bmp"),
                                                proposedSavePath(QStringLiteral("bmp"), true));
    if (path.isEmpty())
        return;
    const std::optional<PictureFormat> format = chosenPictureFormat(path);
    if (!format || !confirmOverwrite(path))
        return;
    if (const WriteResult written = writePictureFile(*format, kScreenDepthRequest, picture,
                                                     QFile::encodeName(path).toStdString());
        !written)
        showError(this,
                  QStringLiteral("波形图片没有保存。\n") + QString::fromStdString(written.message));
}

void CWSView::saveWaveData() {
    const QString chosen = m_dialogs.saveFileName(
        this, QStringLiteral("波形数据保存成文本文件(*.txt)"), QStringLiteral("txt"),
        proposedSavePath(QStringLiteral("txt"), true));
    if (chosen.isEmpty())
        return;
    // The questions concern the file that is written, which takes the chosen name with ".txt".
    const QString path = waveTextFilePath(chosen);
    const QString name = QFileInfo(path).fileName();
    const QString question = QFileInfo::exists(path)
                                 ? QStringLiteral("%1 已存在。\n要替换它吗?").arg(name)
                                 : QStringLiteral("%1\n该文件不存在。\n要创建该文件吗?").arg(name);
    if (!m_dialogs.askYesNo(this, question))
        return;
    const WriteResult written = writeWaveTextFile(m_doc.currentProfile(), path);
    switch (written.kind) {
    case WriteFailure::None:
        break;
    case WriteFailure::DiskFull:
    case WriteFailure::WriteFailed:
    case WriteFailure::Interrupted:
        showError(this, QStringLiteral("波形数据没有写完,原来的文件没有改变。\n") +
                            QString::fromStdString(written.message));
        break;
    default: // the file could not be opened for writing
        showError(this, QStringLiteral("Can't open Project data file."));
        break;
    }
}

void CWSView::saveWaveTrainPicture() {
    const QString path = m_dialogs.saveFileName(this, kPictureFilter, QStringLiteral("bmp"),
                                                proposedSavePath(QStringLiteral("bmp"), false));
    if (path.isEmpty() || !chosenPictureFormat(path) || !confirmOverwrite(path))
        return;
    const CProfile* profile = m_doc.currentProfile();
    if (!profile) {
        showInformation(this, QStringLiteral("没有打开的数据文件,没有可保存的波列图片。"));
        return;
    }
    std::unique_ptr<QProgressDialog> progress;
    std::function<bool(int, int)> onProgress;
    if (profile->pointCount() > kProgressPoints) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在保存波列图片..."),
                                                     QStringLiteral("取消"), 0, 1000, this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(300);
        onProgress = [&progress](int done, int total) {
            progress->setValue(int(1000LL * done / total));
            return !progress->wasCanceled();
        };
    }
    const WriteResult written =
        writeWaveTrainPicture(*profile, rowStyle(), kScreenDepthRequest,
                              QFile::encodeName(path).toStdString(), onProgress);
    progress.reset();
    if (!written && written.kind != WriteFailure::Interrupted)
        showError(this,
                  QStringLiteral("波列图片没有保存。\n") + QString::fromStdString(written.message));
}

} // namespace vardex
