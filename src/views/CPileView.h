#pragma once
// The lower pane's page "桩身完整性": the depth curves of every loaded profile side by side
// (velocity, amplitude and PSD against one depth axis, src/pile) with the verdict box, and
// above them the engineer's decisions: 建议类别 beside 判定类别 (the class by hand), the
// velocity critical value by hand, and 分析设置... for the criteria's settings. With one
// profile the page shows that profile's own verdict.
//
// The page follows the document's notices: a change of any profile's values, statistics or
// point list, of the profiles loaded or of the engineer's decisions marks the analysis stale,
// and it is worked out again once per turn of the event loop however many notices came (the
// analysis of six 32 767-line profiles takes a few tens of milliseconds). A click on a curve
// makes the line at that depth current in its profile, and that profile current; the context
// menu of a line sets its severity by hand (无 / 轻微 / 明显 / 严重) or gives it back to the
// criteria (取消人工判定).

#include <memory>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "ChangeNotice.h"
#include "PileCurves.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vardex {

class CVardexDoc;
class CPileCurvesArea;

class CPileView : public QWidget, private ChangeObserver {
    Q_OBJECT
public:
    explicit CPileView(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CPileView() override;

    // The analysis the page shows, worked out now when a change is pending; null when
    // nothing is loaded.
    std::shared_ptr<const PileResult> result();
    // The number of times the analysis was worked out (one per turn with changes).
    int analysisCount() const { return m_analyses; }

    QWidget* curvesArea() const;
    // The line under a point of the curves area, when there is one.
    std::optional<PileCurvePoint> lineAt(const QPointF& at);
    // The context menu of the line under a point of the curves area (null off the curves);
    // its actions carry the severity as data: 0..3, or -1 for 取消人工判定.
    std::unique_ptr<QMenu> lineMenu(const QPointF& at);

    QLabel* suggestedClassLabel() const { return m_suggested; }
    // Item 0 "同建议类别", then Ⅰ类桩 .. Ⅳ类桩.
    QComboBox* classChooser() const { return m_classChooser; }
    QLineEdit* velocityCriticalEdit() const { return m_velocityCritical; }
    QPushButton* settingsButton() const { return m_settingsButton; }

    // Analysis settings: the dialog, then the settings it gave.
    void editSettings();

protected:
    // A page shown again works out what changed while it was hidden.
    void showEvent(QShowEvent* event) override;

private:
    friend class CPileCurvesArea;
    void changed(const ChangeNotice& notice) override;
    void scheduleAnalysis();
    void analyse();
    void refreshControls();
    void clickAt(const QPointF& at);
    void chooseSeverity(PileCurvePoint line, int severity);
    void applyVelocityCritical();
    void showVelocityCritical();
    std::optional<PileCurvePoint> currentLine() const;

    CVardexDoc& m_doc;
    CPileCurvesArea* m_area = nullptr;
    QLabel* m_suggested = nullptr;
    QComboBox* m_classChooser = nullptr;
    QLineEdit* m_velocityCritical = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QTimer m_analysisTimer;
    bool m_stale = true;
    bool m_refreshing = false;
    int m_analyses = 0;
    std::shared_ptr<const PileResult> m_result;
    std::unique_ptr<PileCurves> m_curves;
};

} // namespace vardex
