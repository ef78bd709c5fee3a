#pragma once
// The profile strip above the section data table: one tab per loaded profile of the pile,
// named by its designation ("1-2"), with "*" after the name while the profile has unsaved
// corrections, its file as the tip. Choosing a tab makes that profile current; the table,
// the panel, the wave train, the chart and the single wave follow the document's notice.
// The strip shows only while two profiles or more are loaded.

#include <QTabBar>

#include "ChangeNotice.h"

namespace vardex {

class CVardexDoc;

class CProfileStrip : public QTabBar, private ChangeObserver {
    Q_OBJECT
public:
    explicit CProfileStrip(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CProfileStrip() override;

    // The text of tab i as it stands ("1-2", "1-3 *").
    static QString tabLabel(const CVardexDoc& doc, int i);

private:
    void changed(const ChangeNotice& notice) override;
    void rebuild();
    void refreshLabels();
    void showCurrent();

    CVardexDoc& m_doc;
    bool m_updating = false;
};

} // namespace vardex
