/*
 * Draws the depth curves of the loaded profiles and turns clicks, menu choices and entries into
 * calls on the document. Handlers do not alter the analysis themselves: they write to CVardexDoc,
 * and its notices come back through changed(), which marks the analysis stale and starts a zero
 * timer. analyse() then replaces m_result and m_curves together and refreshes the controls above
 * the curves. While the page is hidden the stale mark waits for showEvent() or for a caller of
 * result(). m_refreshing is set while the controls are being filled, so that their signals are not
 * taken for the user's entries.
 */
#include "CPileView.h"

#include <cmath>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPileSettingsDlg.h"
#include "CVardexDoc.h"
#include "Messages.h"

namespace vardex {

// The curves themselves: drawn by the shared renderer at the screen's sizes.
class CPileCurvesArea : public QWidget {
public:
    explicit CPileCurvesArea(CPileView& view) : QWidget(&view), m_view(view) {
        setObjectName(QStringLiteral("pileCurves"));
        // With this attribute Qt does not clear the background before painting, so paintEvent()
        // has to cover the area itself; hence the white fill when there are no curves.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(0, 0);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area = rect();
        if (!m_view.m_curves) {
            painter.fillRect(area, Qt::white);
            painter.setPen(QColor(110, 110, 110));
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("没有打开的剖面"));
            return;
        }
        // Paints the curves as they stand and never starts an analysis, so the former curves stay
        // visible until the timer has run. The current line is looked up at each paint, which is
        // why a moved selection needs no more than update().
        m_view.m_curves->paint(painter, area, PileCurvesStyle::screen(), m_view.currentLine());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_view.clickAt(event->position());
        QWidget::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // exec() returns once the menu has closed, so the unique_ptr keeps it alive while its
        // triggered signal is handled and frees it afterwards.
        if (std::unique_ptr<QMenu> menu = m_view.lineMenu(event->pos()))
            menu->exec(event->globalPos());
    }

private:
    CPileView& m_view;
};

namespace {

QString classText(PileClass c) {
    return QString::fromUtf8(classLabel(c));
}

} // namespace

CPileView::CPileView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setObjectName(QStringLiteral("pilePage"));
    m_suggested = new QLabel(this);
    m_suggested->setObjectName(QStringLiteral("suggestedClass"));
    m_classChooser = new QComboBox(this);
    m_classChooser->setObjectName(QStringLiteral("finalClass"));
    m_classChooser->addItem(QStringLiteral("同建议类别"));
    for (PileClass c : {PileClass::I, PileClass::II, PileClass::III, PileClass::IV})
        m_classChooser->addItem(classText(c), int(c));
    m_velocityCritical = new QLineEdit(this);
    m_velocityCritical->setObjectName(QStringLiteral("velocityCriticalByHand"));
    m_velocityCritical->setMaximumWidth(110);
    m_settingsButton = new QPushButton(QStringLiteral("分析设置..."), this);
    m_settingsButton->setObjectName(QStringLiteral("pileSettings"));
    m_area = new CPileCurvesArea(*this);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(m_suggested);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("判定类别:"), this));
    row->addWidget(m_classChooser);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("声速临界值 v_c (km/s):"), this));
    row->addWidget(m_velocityCritical);
    row->addSpacing(16);
    row->addWidget(m_settingsButton);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_area, 1);

    // activated comes from the user's choice, not from setCurrentIndex(). Item 0 carries no data
    // and leaves chosen empty, which takes the class by hand back.
    connect(m_classChooser, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing)
            return;
        std::optional<PileClass> chosen;
        if (index > 0)
            chosen = PileClass(m_classChooser->itemData(index).toInt());
        m_doc.setPileFinalClass(chosen);
    });
    // Emitted on Return as well as when the field loses the focus, so the handler must cope with a
    // text that has not changed.
    connect(m_velocityCritical, &QLineEdit::editingFinished, this,
            &CPileView::applyVelocityCritical);
    connect(m_settingsButton, &QPushButton::clicked, this, &CPileView::editSettings);

    // One analysis per turn of the event loop, however many notices the turn brought.
    m_analysisTimer.setSingleShot(true);
    m_analysisTimer.setInterval(0);
    // Does nothing if result() has already done the work in the meantime. On a hidden page m_stale
    // stays set, and showEvent() catches up.
    connect(&m_analysisTimer, &QTimer::timeout, this, [this] {
        if (m_stale && isVisible())
            analyse();
    });
    m_doc.subscribe(this);
    analyse();
}

CPileView::~CPileView() {
    m_doc.unsubscribe(this);
    // The base class closes the window after this: a field that loses the focus then must
    // not reach a view that is already gone.
    m_velocityCritical->disconnect(this);
    m_classChooser->disconnect(this);
}

QWidget* CPileView::curvesArea() const {
    return m_area;
}

// A selection or another current profile moves only the marked line, so a repaint is enough; a
// selection in a profile that is not current is not drawn at all. Any kind not named here leads to
// a new analysis, so a kind added later is covered at the cost of perhaps needless work.
void CPileView::changed(const ChangeNotice& n) {
    switch (n.kind) {
    case ChangeKind::Selection:
        if (n.profile == m_doc.currentProfileId())
            m_area->update();
        return;
    case ChangeKind::CurrentProfile:
        m_area->update();
        return;
    case ChangeKind::Modified:
        return;
    default:
        scheduleAnalysis();
    }
}

void CPileView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        analyse();
}

// A running timer is left alone: ten notices in one turn set the mark ten times but give one
// timeout and one analysis.
void CPileView::scheduleAnalysis() {
    m_stale = true;
    if (!m_analysisTimer.isActive())
        m_analysisTimer.start();
}

// Lets a caller have the up-to-date result without waiting for the timer, whose later timeout then
// finds nothing stale.
std::shared_ptr<const PileResult> CPileView::result() {
    if (m_stale)
        analyse();
    return m_result;
}

// Each run makes a new PileResult instead of changing the old one, so a caller still holding the
// former pointer keeps a consistent result. The curves are built from the result, so they are
// dropped before it and made after it. With no profile loaded both stay null, and the page shows
// its empty state.
void CPileView::analyse() {
    m_stale = false;
    m_curves.reset();
    m_result.reset();
    if (m_doc.profileCount() > 0) {
        m_result = std::make_shared<const PileResult>(m_doc.analysePile());
        m_curves = std::make_unique<PileCurves>(*m_result);
        ++m_analyses;
    }
    refreshControls();
    m_area->update();
}

void CPileView::refreshControls() {
    // Disabling a line edit that has the focus can emit editingFinished; without this mark
    // applyVelocityCritical() would take that for an entry and write to the document.
    m_refreshing = true;
    const bool loaded = m_result != nullptr;
    for (QWidget* w :
         {static_cast<QWidget*>(m_classChooser), static_cast<QWidget*>(m_velocityCritical),
          static_cast<QWidget*>(m_settingsButton)})
        w->setEnabled(loaded);
    m_suggested->setText(loaded ? QStringLiteral("建议类别: ") + classText(m_result->suggestedClass)
                                : QStringLiteral("建议类别: —"));
    const PileDecisions& decisions = m_doc.pileDecisions();
    m_classChooser->setCurrentIndex(decisions.finalClass ? int(*decisions.finalClass) : 0);
    // A value being typed stays until its edit finishes.
    if (!m_velocityCritical->hasFocus())
        showVelocityCritical();
    // The computed value shows where none is entered by hand.
    QString computed = QStringLiteral("自动");
    // With 3.8124 computed and nothing entered by hand the placeholder reads "自动 (3.812)".
    if (loaded && m_result->pileVelocityCritical && !decisions.velocityCritical)
        computed += QStringLiteral(" (%1)").arg(*m_result->pileVelocityCritical, 0, 'f', 3);
    m_velocityCritical->setPlaceholderText(computed);
    m_refreshing = false;
}

void CPileView::showVelocityCritical() {
    const std::optional<double>& v = m_doc.pileDecisions().velocityCritical;
    m_velocityCritical->setText(v ? QString::number(*v, 'f', 3) : QString());
}

std::optional<PileCurvePoint> CPileView::currentLine() const {
    const CProfile* p = m_doc.currentProfile();
    if (!p || !p->currentPointOrNull())
        return std::nullopt;
    return PileCurvePoint{m_doc.currentProfileIndex(), p->currentPoint()};
}

// result() is called for its side effect, bringing m_curves up to date before the hit test. The
// rectangle and the style must be the same as in paintEvent(), or a click would find another line
// than the one drawn there.
std::optional<PileCurvePoint> CPileView::lineAt(const QPointF& at) {
    result();
    if (!m_curves)
        return std::nullopt;
    return m_curves->hitTest(QRectF(m_area->rect()), PileCurvesStyle::screen(), at);
}

void CPileView::clickAt(const QPointF& at) {
    const std::optional<PileCurvePoint> hit = lineAt(at);
    if (!hit)
        return;
    // The profile goes first, because selectPoint() takes no profile and so depends on which one
    // is current. hit is a local copy and is not affected by the notices these calls cause.
    m_doc.selectProfile(hit->profile);
    m_doc.selectPoint(hit->point);
}

std::unique_ptr<QMenu> CPileView::lineMenu(const QPointF& at) {
    const std::optional<PileCurvePoint> hit = lineAt(at);
    if (!hit || !m_result || hit->profile >= int(m_result->profiles.size()))
        return nullptr;
    const PileCurvePoint line = *hit;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("lineSeverityMenu"));
    const QString name = QString::fromStdString(m_result->profiles[std::size_t(line.profile)].name);
    // Points count from 0 and the title from 1: point 0 is shown as 测点 1.
    menu->addSection(QStringLiteral("%1 剖面 测点 %2").arg(name).arg(line.point + 1));
    const std::optional<LineSeverity> chosen = m_doc.lineOverride(line.profile, line.point);
    for (LineSeverity s :
         {LineSeverity::None, LineSeverity::Slight, LineSeverity::Obvious, LineSeverity::Severe}) {
        const QString text =
            s == LineSeverity::None ? QStringLiteral("无") : QString::fromUtf8(severityLabel(s));
        QAction* action = menu->addAction(text);
        action->setData(int(s));
        action->setCheckable(true);
        // An empty optional equals no severity, so without a decision by hand no item is checked,
        // not even 无.
        action->setChecked(chosen == s);
    }
    menu->addSeparator();
    QAction* cancel = menu->addAction(QStringLiteral("取消人工判定"));
    cancel->setData(-1);
    cancel->setEnabled(chosen.has_value());
    // The line is captured by value, because the choice arrives after this function has returned.
    connect(menu.get(), &QMenu::triggered, this,
            [this, line](QAction* action) { chooseSeverity(line, action->data().toInt()); });
    return menu;
}

// -1 leaves the optional empty and removes the decision by hand, whereas 0 stores
// LineSeverity::None, a decision that the line has no anomaly.
void CPileView::chooseSeverity(PileCurvePoint line, int severity) {
    std::optional<LineSeverity> s;
    if (severity >= 0)
        s = LineSeverity(severity);
    m_doc.setLineOverride(line.profile, line.point, s);
}

void CPileView::applyVelocityCritical() {
    if (m_refreshing)
        return;
    const QString text = m_velocityCritical->text().trimmed();
    std::optional<double> velocity;
    if (!text.isEmpty()) {
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        // Written as !(v > 0) so that NaN is refused too, since every ordering comparison with NaN
        // is false; infinity needs the separate test.
        if (!ok || !(v > 0) || !std::isfinite(v)) {
            // The value in force comes back before the message takes the focus.
            showVelocityCritical();
            showError(this, QStringLiteral("声速临界值须为正数 (km/s)，或留空由各剖面计算。"));
            return;
        }
        velocity = v;
    }
    m_doc.setPileVelocityCritical(velocity);
    // After Return the field still has the focus, and refreshControls() skips a focused field.
    // This call is what turns a typed "3.8" into "3.800".
    showVelocityCritical();
}

// The settings are read while the dialog still exists, and settings() checks them once more. 取消
// leaves the document untouched.
void CPileView::editSettings() {
    CPileSettingsDlg dialog(m_doc.pileSettings(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const std::optional<PileSettings> settings = dialog.settings())
        m_doc.setPileSettings(*settings);
}

} // namespace vardex
