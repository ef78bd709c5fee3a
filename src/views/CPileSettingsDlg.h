#pragma once
// 桩身完整性分析设置: the settings the pile's criteria run with (PileSettings) — the low-limit
// velocity v_L and the cores' mean velocity v_p (both optional), the run of lines that is
// continuous, the velocity ratios and amplitude drops of the severities, the amplitude
// critical value's drop, and the PSD criterion with its threshold. 确定 takes the settings
// only when the criteria can run with them (checkPileSettings); 恢复默认 fills in the defaults.

#include <QDialog>

#include "PileAnalysis.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vardex {

class CPileSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPileSettingsDlg(const PileSettings& settings, QWidget* parent = nullptr);

    // The settings as the fields stand, or the message why they cannot be used.
    std::optional<PileSettings> settings(QString* why = nullptr) const;
    void setFields(const PileSettings& settings);

    // The fields, for tests.
    QLineEdit* lowVelocityEdit() const { return m_lowVelocity; }
    QLineEdit* coreVelocityEdit() const { return m_coreVelocity; }
    QSpinBox* runLinesBox() const { return m_runLines; }
    QDoubleSpinBox* obviousRatioBox() const { return m_obviousRatio; }
    QDoubleSpinBox* severeRatioBox() const { return m_severeRatio; }
    QDoubleSpinBox* amplitudeDropBox() const { return m_amplitudeDrop; }
    QDoubleSpinBox* obviousDbBox() const { return m_obviousDb; }
    QDoubleSpinBox* severeDbBox() const { return m_severeDb; }
    QCheckBox* psdCriterionBox() const { return m_psdCriterion; }
    QDoubleSpinBox* psdThresholdBox() const { return m_psdThreshold; }
    QLabel* messageLabel() const { return m_message; }

    void accept() override;

private:
    QLineEdit* m_lowVelocity = nullptr;
    QLineEdit* m_coreVelocity = nullptr;
    QSpinBox* m_runLines = nullptr;
    QDoubleSpinBox* m_obviousRatio = nullptr;
    QDoubleSpinBox* m_severeRatio = nullptr;
    QDoubleSpinBox* m_amplitudeDrop = nullptr;
    QDoubleSpinBox* m_obviousDb = nullptr;
    QDoubleSpinBox* m_severeDb = nullptr;
    QCheckBox* m_psdCriterion = nullptr;
    QDoubleSpinBox* m_psdThreshold = nullptr;
    QLabel* m_message = nullptr;
    LineSeverity m_psdSeverity = LineSeverity::Slight; // kept as given (no field)
};

} // namespace vardex
