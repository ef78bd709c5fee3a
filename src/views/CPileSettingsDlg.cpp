/*
 * Puts a PileSettings value on a form and reads the form back as a new value. setFields() moves a
 * value into the widgets, settings() collects and checks what they hold, and accept() closes the
 * dialog only when settings() yields a value. No result is stored, so the caller asks settings()
 * again after the dialog was accepted. The severity of the PSD criterion has no widget and travels
 * from setFields() to settings() in m_psdSeverity.
 */
#include "CPileSettingsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CProfile.h"

namespace vardex {

namespace {

QDoubleSpinBox* numberBox(QWidget* parent, double from, double to, int decimals, double step,
                          const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(from, to);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    // The C locale fixes the decimal point as "." whatever the system's language, as limitText()
    // and readLimit() do for the two text fields.
    box->setLocale(QLocale::c());
    return box;
}

// The inverse of readLimit(): 4.5 gives "4.500", and no value gives the empty text that is read
// back as none.
QString limitText(const std::optional<double>& v) {
    return v ? QString::number(*v, 'f', 3) : QString();
}

// An optional velocity: empty is none; otherwise a number.
bool readLimit(const QLineEdit* edit, std::optional<double>& out) {
    // Trimmed first, so a field holding only blanks counts as empty.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        out.reset();
        return true;
    }
    bool ok = false;
    // Only the form of the number is tested here; whether its value makes sense is left to
    // checkPileSettings() in settings(). On a failed parse out keeps what it held.
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

} // namespace

CPileSettingsDlg::CPileSettingsDlg(const PileSettings& settings, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("pileSettingsDialog"));
    setWindowTitle(QStringLiteral("桩身完整性分析设置"));
    auto* form = new QFormLayout;
    m_lowVelocity = new QLineEdit(this);
    m_lowVelocity->setPlaceholderText(QStringLiteral("不设"));
    m_coreVelocity = new QLineEdit(this);
    m_coreVelocity->setPlaceholderText(QStringLiteral("不设"));
    m_runLines = new QSpinBox(this);
    m_runLines->setRange(2, kMaxPoints);
    m_runLines->setSuffix(QStringLiteral(" 条测线"));
    m_obviousRatio = numberBox(this, 0.01, 1.0, 3, 0.01, QString());
    m_severeRatio = numberBox(this, 0.01, 1.0, 3, 0.01, QString());
    m_amplitudeDrop = numberBox(this, 0, 60, 1, 0.5, QStringLiteral(" dB"));
    m_obviousDb = numberBox(this, 0, 60, 1, 0.5, QStringLiteral(" dB"));
    m_severeDb = numberBox(this, 0, 60, 1, 0.5, QStringLiteral(" dB"));
    m_psdCriterion = new QCheckBox(QStringLiteral("PSD 判据"), this);
    m_psdThreshold = numberBox(this, 0.001, 1e7, 1, 50, QStringLiteral(" us²/m"));
    form->addRow(QStringLiteral("声速低限值 v_L (km/s):"), m_lowVelocity);
    form->addRow(QStringLiteral("芯样(试件)平均声速 v_p (km/s):"), m_coreVelocity);
    form->addRow(QStringLiteral("连续异常:"), m_runLines);
    form->addRow(QStringLiteral("明显异常声速比 v/v_c 低于:"), m_obviousRatio);
    form->addRow(QStringLiteral("严重异常声速比 v/v_c 低于:"), m_severeRatio);
    form->addRow(QStringLiteral("波幅临界值 A_c = A_m 减:"), m_amplitudeDrop);
    form->addRow(QStringLiteral("明显异常波幅低于 A_c 超过:"), m_obviousDb);
    form->addRow(QStringLiteral("严重异常波幅低于 A_c 超过:"), m_severeDb);
    form->addRow(m_psdCriterion, m_psdThreshold);
    connect(m_psdCriterion, &QCheckBox::toggled, m_psdThreshold, &QWidget::setEnabled);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("pileSettingsMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_message->setWordWrap(true);
    m_message->hide();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QPushButton* defaults =
        buttons->addButton(QStringLiteral("恢复默认"), QDialogButtonBox::ResetRole);
    // accept() is virtual, so connecting the base class's member still runs the override below
    // with its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button of the reset role emits neither accepted nor rejected, so its click is connected by
    // itself. It only refills the fields; the dialog stays open and 取消 still drops everything.
    connect(defaults, &QPushButton::clicked, this, [this] { setFields(PileSettings{}); });

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_message);
    column->addWidget(buttons);
    // Comes last because setFields() touches the widgets made above, the message label included.
    setFields(settings);
}

// The spin boxes clamp to their ranges and round to their decimals, so a value outside them
// changes on the way in: runLines 1 would show, and be read back, as 2.
void CPileSettingsDlg::setFields(const PileSettings& s) {
    m_lowVelocity->setText(limitText(s.lowVelocity));
    m_coreVelocity->setText(limitText(s.coreVelocity));
    m_runLines->setValue(s.runLines);
    m_obviousRatio->setValue(s.obviousRatio);
    m_severeRatio->setValue(s.severeRatio);
    m_amplitudeDrop->setValue(s.amplitudeDropDb);
    m_obviousDb->setValue(s.obviousDb);
    m_severeDb->setValue(s.severeDb);
    m_psdCriterion->setChecked(s.psdCriterion);
    m_psdThreshold->setValue(s.psdThreshold);
    // toggled is emitted only when the check state changes. A new box starts unchecked, so
    // settings without the PSD criterion would send no signal and leave the threshold enabled.
    m_psdThreshold->setEnabled(s.psdCriterion);
    m_psdSeverity = s.psdSeverity;
    m_message->hide();
}

// Stops at the first field that cannot be read and reports that one alone. The two texts are
// parsed first, then the whole set goes to checkPileSettings(). A caller that needs no message may
// pass null for why.
std::optional<PileSettings> CPileSettingsDlg::settings(QString* why) const {
    PileSettings s;
    if (!readLimit(m_lowVelocity, s.lowVelocity)) {
        if (why)
            *why = QStringLiteral("声速低限值须为数字，或留空");
        return std::nullopt;
    }
    if (!readLimit(m_coreVelocity, s.coreVelocity)) {
        if (why)
            *why = QStringLiteral("芯样(试件)平均声速须为数字，或留空");
        return std::nullopt;
    }
    s.runLines = m_runLines->value();
    s.obviousRatio = m_obviousRatio->value();
    s.severeRatio = m_severeRatio->value();
    s.amplitudeDropDb = m_amplitudeDrop->value();
    s.obviousDb = m_obviousDb->value();
    s.severeDb = m_severeDb->value();
    s.psdCriterion = m_psdCriterion->isChecked();
    // Read even while the box is disabled, so a threshold survives switching the criterion off.
    s.psdThreshold = m_psdThreshold->value();
    s.psdSeverity = m_psdSeverity;
    // The sense is inverted: a value here is the message of a refusal, and an empty optional means
    // the settings pass.
    if (const std::optional<std::string> bad = checkPileSettings(s)) {
        if (why)
            *why = QString::fromStdString(*bad);
        return std::nullopt;
    }
    return s;
}

void CPileSettingsDlg::accept() {
    QString why;
    if (!settings(&why)) {
        m_message->setText(why);
        m_message->show();
        return;
    }
    QDialog::accept();
}

} // namespace vardex
