#pragma once
// The parameter panel, the left pane of the main window: the test parameters of the
// current profile with the fields the engineer corrects, the statistics table with the
// judgment mode, the raw data files of the folder of the file opened last, and the
// single-wave analysis area with its buttons and the 序号/T/A/V read-outs of the current
// point.
//
// The panel keeps only the texts of its fields. Every edit goes at once to the current
// profile's setters; the panel hears of every change, its own edits included, through the
// document's change notices and rewrites its fields from them (a load, a header value, a
// recomputation: every field; a point's values or a new current point: the read-outs).
// The field that has the keyboard focus keeps its text as typed during those refreshes and
// takes its standard format when editing ends (focus leaves, or Enter).
//
// Numbers have their physical range (ValueRanges.h): a text out of range is not applied
// (the value from before the edit stays stored), shows in red while typed, and is refused
// with a message when the edit ends, the field then showing the stored value again. The
// texts stop at their field's size in GBK bytes and refuse characters GBK cannot hold.
//
// The form is laid out by dialog layout 133 (ParaViewLayout.h) at a fixed size; when the
// pane is shorter than the form it scrolls.

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

#include "ChangeNotice.h"

class QLineEdit;
class QListWidget;
class QScrollArea;
class QAbstractButton;

namespace vardex {

class CProfile;
class CVardexDoc;
class CSingleWaveCtrl;
class DialogLayout;
class DialogDatePicker;

class CParaView : public QWidget, private ChangeObserver {
    Q_OBJECT
public:
    // Subscribes to doc's notices until the panel goes; doc must outlive the panel.
    explicit CParaView(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CParaView() override;

    // Rewrite every field from the current profile, the read-outs included (with none,
    // the fields keep their texts).
    void refreshFields();
    // Rewrite the 序号 / T / A / V read-outs from the current point; empty when the
    // profile has no point at its current index.
    void refreshCurrentPoint();
    // Fill the file list with the raw data files (.CS in any letter case, not starting
    // with a full stop) of the folder of path, sorted by name without regard to case;
    // select the entry of path (the first entry when path is not among them) and refresh
    // the fields. An empty folder leaves the list empty and the fields as they are.
    // A pick in the list that the frame does not load (kept corrections, a refused file)
    // returns the selection to the entry of the loaded test. A file opened through the
    // document (not picked in the list) is listed so on its Loaded notice.
    void listDataFiles(const QString& path);
    // The single-wave analysis control in the panel's lower part.
    CSingleWaveCtrl* singleWave() const { return m_singleWave; }

    // The analysis area's buttons, as the single-wave control reads them.
    bool isInvertChecked() const;
    bool isPositiveFillChecked() const;
    bool isNegativeFillChecked() const;
    bool isTimeDomainChecked() const;

    // The folder the file list shows (empty before the first listDataFiles).
    const QString& dataFolder() const { return m_dataFolder; }
    // A control of the form by its number (ParaViewLayout.h), or null.
    QWidget* control(int id) const;
    // The fixed-size form inside the panel's scroll area.
    QWidget* form() const { return m_form; }

signals:
    // The user picked a file in the list of raw data files. The frame asks about unsaved
    // corrections, then loads it through the document's loadFromList.
    void dataFilePicked(const QString& path);

private:
    void changed(const ChangeNotice& notice) override;
    // The list's selection back on the entry of the loaded test.
    void selectLoadedEntry();
    void readFields();
    void writeFields(bool keepFocusedText = true);
    void refreshAllFields(bool keepFocusedText);
    void setReadOutTexts(const CProfile& profile);
    void setSpectrumReadOutTexts();
    void onFieldEdited(int id);
    void onEditingFinished(int id);
    void markRange(int id, bool inRange);
    void onModeClicked(int mode);
    void onDisplayClicked(int id);
    void storePickedDate();
    void onFileRowChanged(int row);
    void setModeStates(bool imported);
    void pushDisplay();
    QLineEdit* edit(int id) const;

    CVardexDoc& m_doc;
    CSingleWaveCtrl* m_singleWave = nullptr; // child of the form
    QString m_dataFolder;
    QListWidget* m_fileList = nullptr; // control 1074, child of the form

    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    std::unique_ptr<DialogLayout> m_layout;
    DialogDatePicker* m_datePicker = nullptr;

    // The texts of the exchanged fields by control number, and the picker's day (null:
    // no valid date).
    QHash<int, QString> m_texts;
    QDate m_date;
    // Set while the panel writes its own fields: their change notices are not edits.
    bool m_writing = false;
    // The number field being typed into, the profile it edits and the field's stored value
    // when the edit began (what an entry out of range leaves stored); id −1 between edits.
    struct EditOrigin {
        int id = -1;
        const CProfile* profile = nullptr;
        double value = 0;
    };
    EditOrigin m_editOrigin;
};

} // namespace vardex
