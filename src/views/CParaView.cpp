#include "CParaView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "CProfile.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "DialogDatePicker.h"
#include "DialogLayout.h"
#include "GbkFieldGuard.h"
#include "GbkText.h"
#include "LenientNumber.h"
#include "Messages.h"
#include "ParaViewLayout.h"
#include "PointFields.h"
#include "SingleWavePicture.h"
#include "TextFormat.h"
#include "ValueRanges.h"

namespace vardex {

using namespace paraview;

namespace {

// The edit fields the panel exchanges as a whole, and the two texts of the mode row.
constexpr int kExchangedEdits[] = {kProjectName,
                                   kMemberName,
                                   kDistance,
                                   kTimeCorrection,
                                   kSamplingPeriod,
                                   kTransmitVoltage,
                                   kVelocityObviousAbnormal,
                                   kAmplitudeObviousAbnormal,
                                   kVelocityMean,
                                   kVelocityStdDev,
                                   kVelocityCv,
                                   kVelocityCritical,
                                   kVelocityAdjacent,
                                   kAmplitudeMean,
                                   kAmplitudeStdDev,
                                   kAmplitudeCv,
                                   kAmplitudeCritical,
                                   kAmplitudeAdjacent,
                                   kFrequencyMean,
                                   kFrequencyStdDev,
                                   kFrequencyCv,
                                   kFrequencyCritical,
                                   kFrequencyAdjacent,
                                   kPointLabel,
                                   kPointTime,
                                   kPointAmplitude,
                                   kPointVelocity};
constexpr int kExchangedLabels[] = {kPointCountText, kTestKindText};

// The fields the user types into; each change goes to its setter at once.
constexpr int kTypedFields[] = {kProjectName,
                                kMemberName,
                                kDistance,
                                kTimeCorrection,
                                kVelocityCritical,
                                kAmplitudeCritical,
                                kVelocityAdjacent,
                                kAmplitudeAdjacent,
                                kVelocityObviousAbnormal,
                                kAmplitudeObviousAbnormal};

// The physical range of a typed number; null for the text fields.
const ValueRange* rangeOf(int id) {
    switch (id) {
    case kDistance:
        return &ranges::distance;
    case kTimeCorrection:
        return &ranges::timeCorrection;
    case kVelocityCritical:
    case kVelocityAdjacent:
    case kVelocityObviousAbnormal:
        return &ranges::velocityLimit;
    case kAmplitudeCritical:
    case kAmplitudeAdjacent:
    case kAmplitudeObviousAbnormal:
        return &ranges::amplitudeLimit;
    default:
        return nullptr;
    }
}

// A typed number by the lenient rule: 测距 as an integer, the others as floats.
double typedNumber(int id, const std::string& text) {
    return id == kDistance ? double(lenientToInt(text)) : double(lenientToFloat(text));
}

// The stored value a number field edits.
double storedNumber(const CProfile& p, int id) {
    const ProfileStats& s = p.stats();
    switch (id) {
    case kDistance:
        return p.distance();
    case kTimeCorrection:
        return p.timeCorrection();
    case kVelocityCritical:
        return s.velocityCritical;
    case kAmplitudeCritical:
        return s.amplitudeCritical;
    case kVelocityAdjacent:
        return s.velocityAdjacent;
    case kAmplitudeAdjacent:
        return s.amplitudeAdjacent;
    case kVelocityObviousAbnormal:
        return p.velocityObviousAbnormal();
    case kAmplitudeObviousAbnormal:
        return p.amplitudeObviousAbnormal();
    default:
        return 0;
    }
}

// The undo step of an edit of field id ("修改测距").
std::string stepName(int id) {
    switch (id) {
    case kProjectName:
        return "修改工程名称";
    case kMemberName:
        return "修改试块名称";
    case kDistance:
        return "修改测距";
    case kTimeCorrection:
        return "修改声时修正";
    case kVelocityCritical:
        return "修改声速临界值";
    case kAmplitudeCritical:
        return "修改幅度临界值";
    case kVelocityAdjacent:
        return "修改声速邻点判定值";
    case kAmplitudeAdjacent:
        return "修改幅度邻点判定值";
    case kVelocityObviousAbnormal:
        return "修改声速明显异常值";
    case kAmplitudeObviousAbnormal:
        return "修改幅值明显异常值";
    default:
        return "修改参数";
    }
}

// Hands a number to the field's setter.
void storeNumber(CProfile& p, int id, double value) {
    const float f = static_cast<float>(value);
    switch (id) {
    case kDistance:
        p.setDistance(static_cast<int>(value));
        break;
    case kTimeCorrection:
        p.setTimeCorrection(f);
        break;
    case kVelocityCritical:
        p.setVelocityCritical(f);
        break;
    case kAmplitudeCritical:
        p.setAmplitudeCritical(f);
        break;
    case kVelocityAdjacent:
        p.setVelocityAdjacent(f);
        break;
    case kAmplitudeAdjacent:
        p.setAmplitudeAdjacent(f);
        break;
    case kVelocityObviousAbnormal:
        p.setVelocityObviousAbnormal(f);
        break;
    case kAmplitudeObviousAbnormal:
        p.setAmplitudeObviousAbnormal(f);
        break;
    default:
        break;
    }
}

QString fixed(float value, int decimals) {
    return QString::fromStdString(formatFixed(value, decimals));
}

// The stored date text is YYYY年MM月DD日 in GBK: the year at bytes 0-3, the month at 6-7
// and the day at 10-11. Anything else gives no date.
QDate parseTestDate(const std::string& bytes) {
    auto number = [&](std::size_t at, std::size_t length) {
        if (bytes.size() < at + length)
            return -1;
        std::string part = bytes.substr(at, length);
        if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return lenientToInt(part);
    };
    int year = number(0, 4), month = number(6, 2), day = number(10, 2);
    QDate date(year, month, day);
    return date.isValid() && year >= 1753 ? date : QDate();
}

// Read-only edits show the form's face colour, so that the cells that take typing stand
// out, as on the desktop the layout was drawn for.
void setEditable(QLineEdit* edit, bool editable) {
    if (!edit)
        return;
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    const QPalette& form = edit->parentWidget()->palette();
    palette.setColor(QPalette::Base,
                     editable ? form.color(QPalette::Base) : form.color(QPalette::Window));
    edit->setPalette(palette);
}

} // namespace

CParaView::CParaView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_scroll);

    m_form = new QWidget;
    m_layout = std::make_unique<DialogLayout>(paraViewTemplate(), m_form);
    m_scroll->setWidget(m_form);

    m_fileList = m_layout->control<QListWidget>(kFileList);
    m_datePicker = m_layout->control<DialogDatePicker>(kTestDate);
    m_singleWave = new CSingleWaveCtrl(m_doc, m_form);
    m_singleWave->setGeometry(singleWaveRect());

    for (int id : kExchangedEdits)
        if (QLineEdit* e = edit(id); e && e->isReadOnly())
            setEditable(e, false);

    // Edits: every change of the text, and the end of editing.
    for (int id : kTypedFields) {
        QLineEdit* e = edit(id);
        connect(e, &QLineEdit::textChanged, this, [this, id] { onFieldEdited(id); });
        connect(e, &QLineEdit::editingFinished, this, [this, id] { onEditingFinished(id); });
        if (const ValueRange* range = rangeOf(id))
            e->setToolTip(QString::fromStdString(range->describe()));
    }
    // The texts stop at their field's size in the file (a C string: one byte for its NUL).
    new GbkFieldGuard(edit(kProjectName), int(sizeof(ProfileHeader::projectName)) - 1,
                      QStringLiteral("工程名称"));
    new GbkFieldGuard(edit(kMemberName), int(sizeof(ProfileHeader::memberName)) - 1,
                      QStringLiteral("试块名称"));
    for (int id : {kProjectName, kMemberName}) {
        const int bytes = edit(id)->findChild<GbkFieldGuard*>()->maxBytes();
        edit(id)->setToolTip(
            QStringLiteral("最多%1个字节（约%2个汉字）").arg(bytes).arg(bytes / 2));
    }
    // The date: when the calendar closes, and when editing it with the keyboard ends.
    connect(m_datePicker, &DialogDatePicker::calendarClosed, this, &CParaView::storePickedDate);
    connect(m_datePicker, &QDateEdit::editingFinished, this, &CParaView::storePickedDate);

    connect(m_layout->control<QAbstractButton>(kBuiltInMode), &QAbstractButton::clicked, this,
            [this] { onModeClicked(0); });
    connect(m_layout->control<QAbstractButton>(kImportedMode), &QAbstractButton::clicked, this,
            [this] { onModeClicked(1); });
    for (int id : {kTimeDomain, kSpectrum, kInvert, kPositiveFill, kNegativeFill})
        connect(m_layout->control<QAbstractButton>(id), &QAbstractButton::clicked, this,
                [this, id] { onDisplayClicked(id); });
    connect(m_fileList, &QListWidget::currentRowChanged, this, &CParaView::onFileRowChanged);
    // The read-outs show the spectrum's reading under the mouse while the spectrum is shown.
    connect(m_singleWave, &CSingleWaveCtrl::currentPointShown, this,
            &CParaView::refreshCurrentPoint);
    connect(m_singleWave, &CSingleWaveCtrl::spectrumReadingChanged, this,
            &CParaView::refreshCurrentPoint);

    // Before the first file: empty texts and no date (not the time value 0, which would
    // claim a test of 1 January 1970).
    for (int id : kExchangedEdits)
        m_texts.insert(id, QString());
    for (int id : kExchangedLabels)
        m_texts.insert(id, QString());
    m_date = QDate();
    writeFields();

    // Initial update: 正填充 and 时域 checked, 反相 not.
    m_layout->control<QAbstractButton>(kPositiveFill)->setChecked(true);
    m_layout->control<QAbstractButton>(kTimeDomain)->setChecked(true);
    m_layout->control<QAbstractButton>(kInvert)->setChecked(false);
    pushDisplay();
    m_doc.subscribe(this);
}

CParaView::~CParaView() {
    m_doc.unsubscribe(this);
    // The form goes first, while the layout still indexes it; a focused field that loses
    // the focus on the way out is no edit.
    m_writing = true;
    disconnect(m_singleWave, nullptr, this, nullptr);
    delete m_scroll;
    m_scroll = nullptr;
}

QWidget* CParaView::control(int id) const {
    return m_layout->control(id);
}

QLineEdit* CParaView::edit(int id) const {
    return m_layout->control<QLineEdit>(id);
}

bool CParaView::isInvertChecked() const {
    return m_layout->control<QAbstractButton>(kInvert)->isChecked();
}
bool CParaView::isPositiveFillChecked() const {
    return m_layout->control<QAbstractButton>(kPositiveFill)->isChecked();
}
bool CParaView::isNegativeFillChecked() const {
    return m_layout->control<QAbstractButton>(kNegativeFill)->isChecked();
}
bool CParaView::isTimeDomainChecked() const {
    return m_layout->control<QAbstractButton>(kTimeDomain)->isChecked();
}

// --- change notices ----------------------------------------------------------------------

void CParaView::changed(const ChangeNotice& n) {
    switch (n.kind) {
    case ChangeKind::Loaded:
        refreshFields();
        // Opened (not picked in the list): the list shows the file's folder.
        if (n.origin == LoadOrigin::Open)
            listDataFiles(QFile::decodeName(QByteArray::fromStdString(m_doc.currentPath())));
        return;
    case ChangeKind::Released:
        refreshFields();
        return;
    case ChangeKind::CurrentProfile:
        // Another profile of the pile: its fields, and its file's entry in the list.
        refreshFields();
        selectLoadedEntry();
        return;
    default:
        break;
    }
    if (n.profile != m_doc.currentProfileId())
        return;
    const CProfile* p = m_doc.currentProfile();
    switch (n.kind) {
    case ChangeKind::Header:
    case ChangeKind::Statistics:
    case ChangeKind::PointsInserted: // the point count, and the point the read-outs show
    case ChangeKind::PointsDeleted:
        if (m_doc.isReplaying()) {
            // Undo and redo put values back under any field, the focused one too: an edit
            // that was going on is over (its next keystroke is a new edit).
            m_editOrigin = {};
            refreshAllFields(false);
        } else {
            refreshFields();
        }
        break;
    case ChangeKind::PointValues:
        if (p && n.coversPoint(p->currentPoint()))
            refreshCurrentPoint();
        break;
    case ChangeKind::Selection:
        refreshCurrentPoint();
        break;
    default:
        break;
    }
}

// --- field exchange ---------------------------------------------------------------------

void CParaView::readFields() {
    for (int id : kExchangedEdits)
        m_texts[id] = edit(id)->text();
    for (int id : kExchangedLabels)
        m_texts[id] = m_layout->control<QLabel>(id)->text();
    m_date = m_datePicker->isEmpty() ? QDate() : m_datePicker->date();
}

void CParaView::writeFields(bool keepFocusedText) {
    // The field being typed into keeps its text ("1." stays "1." until editing ends).
    // (The window's focus widget: it keeps the focus while another window is active.)
    QWidget* focus = keepFocusedText ? m_form->window()->focusWidget() : nullptr;
    bool wasWriting = m_writing;
    m_writing = true;
    for (int id : kExchangedEdits) {
        QLineEdit* e = edit(id);
        if (e == focus && !e->isReadOnly())
            continue;
        const QString& text = m_texts[id];
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0);
        }
    }
    for (int id : kExchangedLabels)
        m_layout->control<QLabel>(id)->setText(m_texts[id]);
    bool pickerFocused = focus && (focus == m_datePicker || m_datePicker->isAncestorOf(focus));
    if (!pickerFocused) {
        if (m_date.isValid())
            m_datePicker->setDate(m_date);
        else
            m_datePicker->setEmpty();
    }
    m_writing = wasWriting;
}

void CParaView::refreshFields() {
    refreshAllFields(true);
}

void CParaView::refreshAllFields(bool keepFocusedText) {
    if (const CProfile* p = m_doc.currentProfile()) {
        m_texts[kProjectName] = QString::fromStdString(p->projectName());
        m_texts[kMemberName] = QString::fromStdString(p->memberName());
        m_date = parseTestDate(p->testDateBytes());
        m_texts[kDistance] = QString::number(p->distance());
        m_texts[kTimeCorrection] = fixed(p->timeCorrection(), 2);
        m_texts[kSamplingPeriod] = fixed(p->samplingPeriod(), 2) + QStringLiteral("us");
        m_texts[kTransmitVoltage] = QString::number(p->transmitVoltage()) + QStringLiteral("V");

        bool imported = p->judgeMode() != 0;
        m_layout->control<QAbstractButton>(kBuiltInMode)->setChecked(!imported);
        m_layout->control<QAbstractButton>(kImportedMode)->setChecked(imported);
        setModeStates(imported);

        m_texts[kPointCountText] = QStringLiteral("共%1个测点").arg(p->pointCount());
        m_texts[kTestKindText] =
            p->isSingleColumn() ? QStringLiteral("单列测试") : QStringLiteral("网格测试");

        const ProfileStats& s = p->stats();
        const float values[3][5] = {
            {s.velocityMean, s.velocityStdDev, s.velocityCv, s.velocityCritical,
             s.velocityAdjacent},
            {s.amplitudeMean, s.amplitudeStdDev, s.amplitudeCv, s.amplitudeCritical,
             s.amplitudeAdjacent},
            {s.frequencyMean, s.frequencyStdDev, s.frequencyCv, s.frequencyCritical,
             s.frequencyAdjacent},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                m_texts[kStatisticsCells[r][c]] = fixed(values[r][c], 2);

        m_texts[kVelocityObviousAbnormal] = fixed(p->velocityObviousAbnormal(), 3);
        m_texts[kAmplitudeObviousAbnormal] = fixed(p->amplitudeObviousAbnormal(), 3);
        // The read-outs belong to the point the analysis area shows, also right after a
        // load, before any row was picked.
        setReadOutTexts(*p);
    }
    writeFields(keepFocusedText);
}

void CParaView::setReadOutTexts(const CProfile& p) {
    if (const MeasPoint* point = singleWavePoint(p)) {
        auto readOut = [&](PointField field) {
            return QString::fromStdString(formatPointField(*point, field, PointOutput::Panel));
        };
        m_texts[kPointLabel] = readOut(PointField::Label);
        m_texts[kPointTime] = readOut(PointField::SoundTime);
        m_texts[kPointAmplitude] = readOut(PointField::Amplitude);
        m_texts[kPointVelocity] = readOut(PointField::Velocity);
    } else {
        // No point at the current index (the last one was deleted): nothing to show.
        for (int id : {kPointLabel, kPointTime, kPointAmplitude, kPointVelocity})
            m_texts[id].clear();
    }
    if (!isTimeDomainChecked())
        setSpectrumReadOutTexts();
}

// While the spectrum is shown, F: and A: read the frequency and the level of the bar under
// the mouse, or of the highest bar while the mouse is elsewhere.
void CParaView::setSpectrumReadOutTexts() {
    const SpectrumReading r = m_singleWave->spectrumReading();
    m_texts[kPointTime] =
        r.valid ? fixed(float(r.frequencyKHz), 1) + QStringLiteral("kHz") : QString();
    if (!r.valid || r.bin == 0)
        m_texts[kPointAmplitude].clear(); // no bar there
    else if (!r.hasLevel)
        m_texts[kPointAmplitude] = QStringLiteral("-∞dB");
    else if (r.levelDb < -99.95)
        m_texts[kPointAmplitude] = QStringLiteral("<-99dB");
    else
        m_texts[kPointAmplitude] = fixed(float(r.levelDb), 1) + QStringLiteral("dB");
}

void CParaView::refreshCurrentPoint() {
    if (const CProfile* p = m_doc.currentProfile())
        setReadOutTexts(*p);
    writeFields();
}

// --- edits ------------------------------------------------------------------------------

void CParaView::onFieldEdited(int id) {
    if (m_writing)
        return;
    readFields();
    CProfile* p = m_doc.currentProfile();
    if (!p)
        return;
    const std::string utf8 = m_texts[id].toStdString();
    // Every keystroke is applied at once; the keystrokes of one edit of the field are one
    // undo step (the run ends when the edit does).
    const std::string key = "panel:" + std::to_string(id);
    if (id == kProjectName) {
        m_doc.editCurrent(stepName(id), key, [&](CProfile& c) { c.setProjectName(utf8); });
        return;
    }
    if (id == kMemberName) {
        m_doc.editCurrent(stepName(id), key, [&](CProfile& c) { c.setMemberName(utf8); });
        return;
    }
    const ValueRange* range = rangeOf(id);
    if (!range)
        return;
    // Each keystroke applies the number typed so far when it lies within its range (typing
    // 250 into 测距 applies 2, 25 and 250). Out of range, the value from before the edit is
    // stored (again) and the field shows the text in red until the edit ends, where it is
    // refused.
    if (m_editOrigin.id != id || m_editOrigin.profile != p)
        m_editOrigin = {id, p, storedNumber(*p, id)};
    const double value = typedNumber(id, utf8);
    const bool inRange = range->contains(value);
    markRange(id, inRange);
    const double stored = inRange ? value : m_editOrigin.value;
    m_doc.editCurrent(stepName(id), key, [&](CProfile& c) { storeNumber(c, id, stored); });
}

void CParaView::markRange(int id, bool inRange) {
    QLineEdit* e = edit(id);
    QPalette palette = e->palette();
    const QColor text = inRange ? m_form->palette().color(QPalette::Text) : QColor(204, 0, 0);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        e->setPalette(palette);
    }
    if (!inRange)
        QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), e->toolTip(), e);
}

void CParaView::onEditingFinished(int id) {
    if (m_writing)
        return;
    // An entry left out of range at the end of its edit is refused: the stored value is
    // the one from before the edit, and the field shows it again.
    const ValueRange* range = rangeOf(id);
    if (range && m_editOrigin.id == id && m_editOrigin.profile == m_doc.currentProfile()) {
        const QString typed = edit(id)->text();
        if (!range->contains(typedNumber(id, typed.toStdString()))) {
            const QString message = QStringLiteral("%1，输入的“%2”未被采用。")
                                        .arg(QString::fromStdString(range->describe()), typed);
            // After the focus has settled: a box opened while it moves would take it along.
            QMetaObject::invokeMethod(
                this, [this, message] { showWarning(this, message); }, Qt::QueuedConnection);
        }
    }
    if (range)
        markRange(id, true);
    m_editOrigin = {};
    m_doc.closeEditRun();
    refreshAllFields(false);
}

void CParaView::onModeClicked(int mode) {
    readFields();
    if (CProfile* p = m_doc.currentProfile()) {
        m_doc.editCurrent(mode ? "改为引入判定" : "改为内定判定", {},
                          [mode](CProfile& c) { c.setJudgeMode(mode); });
        // The twelve cells the mode decides (not the adjacent-point values) again.
        const ProfileStats& s = p->stats();
        m_texts[kVelocityMean] = fixed(s.velocityMean, 2);
        m_texts[kVelocityStdDev] = fixed(s.velocityStdDev, 2);
        m_texts[kVelocityCv] = fixed(s.velocityCv, 2);
        m_texts[kVelocityCritical] = fixed(s.velocityCritical, 2);
        m_texts[kAmplitudeMean] = fixed(s.amplitudeMean, 2);
        m_texts[kAmplitudeStdDev] = fixed(s.amplitudeStdDev, 2);
        m_texts[kAmplitudeCv] = fixed(s.amplitudeCv, 2);
        m_texts[kAmplitudeCritical] = fixed(s.amplitudeCritical, 2);
        m_texts[kFrequencyMean] = fixed(s.frequencyMean, 2);
        m_texts[kFrequencyStdDev] = fixed(s.frequencyStdDev, 2);
        m_texts[kFrequencyCv] = fixed(s.frequencyCv, 2);
        m_texts[kFrequencyCritical] = fixed(s.frequencyCritical, 2);
        writeFields();
    }
    setModeStates(mode != 0);
}

// 内定: the critical and adjacent-point values of 声速 and 幅度 are computed, the two
// obvious-abnormal limits typed; 引入: the reverse.
void CParaView::setModeStates(bool imported) {
    for (int id : {kVelocityCritical, kAmplitudeCritical, kVelocityAdjacent, kAmplitudeAdjacent})
        setEditable(edit(id), imported);
    for (int id : {kVelocityObviousAbnormal, kAmplitudeObviousAbnormal})
        setEditable(edit(id), !imported);
}

void CParaView::storePickedDate() {
    if (m_writing || m_datePicker->isEmpty())
        return;
    readFields();
    CProfile* p = m_doc.currentProfile();
    if (!p || !m_date.isValid())
        return;
    QString text = QStringLiteral("%1年%2月%3日")
                       .arg(m_date.year(), 4, 10, QLatin1Char('0'))
                       .arg(m_date.month(), 2, 10, QLatin1Char('0'))
                       .arg(m_date.day(), 2, 10, QLatin1Char('0'));
    m_doc.editCurrent("修改检测日期", {}, [&](CProfile& c) { c.setTestDate(text.toStdString()); });
}

// --- analysis area ----------------------------------------------------------------------

void CParaView::pushDisplay() {
    SingleWaveDisplay d;
    d.timeDomain = isTimeDomainChecked();
    d.invert = isInvertChecked();
    d.positiveFill = isPositiveFillChecked();
    d.negativeFill = isNegativeFillChecked();
    m_singleWave->setDisplay(d);
}

void CParaView::onDisplayClicked(int id) {
    pushDisplay();
    if (id == kTimeDomain || id == kSpectrum) {
        // The trace's own buttons only while the trace is shown.
        bool trace = id == kTimeDomain;
        for (int b : {kInvert, kPositiveFill, kNegativeFill})
            m_layout->control(b)->setVisible(trace);
        m_layout->control<QLabel>(kPointTimeCaption)
            ->setText(trace ? QStringLiteral("T:") : QStringLiteral("F:"));
        edit(kPointTime)
            ->setToolTip(trace ? QString() : QStringLiteral("光标处（或最高谱线）的频率"));
        edit(kPointAmplitude)
            ->setToolTip(trace ? QString() : QStringLiteral("该频率的幅度，相对最高谱线"));
        m_singleWave->redraw();
        return;
    }
    if (m_doc.currentProfile())
        m_singleWave->redraw();
}

// --- file list --------------------------------------------------------------------------

void CParaView::listDataFiles(const QString& path) {
    m_writing = true;
    m_fileList->clear();
    QFileInfo opened(path);
    m_dataFolder = opened.absolutePath();

    QDir folder(m_dataFolder);
    QStringList names;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Readable);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1Char('.')) &&
            name.endsWith(QLatin1String(".cs"), Qt::CaseInsensitive))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    m_fileList->addItems(names);

    if (!names.isEmpty()) {
        // The opened file's entry, so that picking any other entry loads it.
        int row = std::max(0, static_cast<int>(names.indexOf(opened.fileName())));
        m_fileList->setCurrentRow(row);
    }
    m_writing = false;
    if (!names.isEmpty())
        refreshFields();
}

void CParaView::onFileRowChanged(int row) {
    if (m_writing || row < 0)
        return;
    QListWidgetItem* item = m_fileList->item(row);
    if (!item)
        return;
    emit dataFilePicked(QDir(m_dataFolder).filePath(item->text()));
    // When the pick was not loaded (the user kept the unsaved corrections, or the file was
    // refused), the list goes back to the entry of the test still shown. A mouse press
    // that picked the entry goes on to select the pressed row after this returns, so the
    // entry is selected again once the press is over.
    selectLoadedEntry();
    QTimer::singleShot(0, this, &CParaView::selectLoadedEntry);
}

void CParaView::selectLoadedEntry() {
    const QString loaded = QFile::decodeName(QByteArray::fromStdString(m_doc.currentPath()));
    if (!m_doc.currentProfile() || loaded.isEmpty() ||
        QFileInfo(loaded).absolutePath() != m_dataFolder)
        return;
    const QList<QListWidgetItem*> same =
        m_fileList->findItems(QFileInfo(loaded).fileName(), Qt::MatchExactly);
    if (same.isEmpty())
        return;
    QListWidgetItem* entry = same.first();
    if (m_fileList->currentItem() == entry && entry->isSelected() &&
        m_fileList->selectedItems().size() == 1)
        return;
    m_writing = true;
    m_fileList->setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
    m_writing = false;
}

} // namespace vardex
