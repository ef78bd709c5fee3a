#pragma once
// The parameter panel, the left pane of the main window.
// (Placeholder: the panel's issue builds the form; the frame already calls these.)

#include <QString>
#include <QWidget>

namespace vardex {

class CVardexDoc;
class CSingleWaveCtrl;

class CParaView : public QWidget {
    Q_OBJECT
public:
    explicit CParaView(CVardexDoc& doc, QWidget* parent = nullptr);

    void refreshFields();
    void refreshCurrentPoint();
    void listDataFiles(const QString& path);
    // The single-wave analysis control in the panel's lower part; null until it exists.
    CSingleWaveCtrl* singleWave() const { return m_singleWave; }

signals:
    // The user picked a file in the list of raw data files. The frame asks about unsaved
    // corrections, then loads it through the document's loadFromList.
    void dataFilePicked(const QString& path);

private:
    CVardexDoc& m_doc;
    CSingleWaveCtrl* m_singleWave = nullptr;
};

} // namespace vardex
