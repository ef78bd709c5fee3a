#pragma once
// The one sink through which the data layer asks the views to refresh. The main frame
// installs its implementation on the document; tests install a recorder; the command-line
// tool installs none, and then every request is a no-op.

#include <string>

namespace vardex {

class ViewRefresher {
public:
    virtual ~ViewRefresher() = default;

    // Parameter panel: rewrite every field from the current profile.
    virtual void refreshFields() {}
    // Parameter panel: rewrite the 序号 / T / A / V read-outs of the current point.
    virtual void refreshCurrentPoint() {}
    // Parameter panel: list the raw data files of the folder of path (and refresh fields).
    virtual void listDataFiles(const std::string& path) { (void)path; }
    // Section data table: size and label the rows, then write them.
    virtual void rebuildTable() {}
    // Section data table: write every data row again.
    virtual void fillTable() {}
    // Section data table: rewrite the current point's row and its two neighbours.
    virtual void refreshCurrentRows() {}
    // Single-wave analysis control: draw the current point again.
    virtual void redrawSingleWave() {}
    // Waveform page of the lower pane: repaint, erasing the background, when it is shown.
    virtual void repaintWavePage() {}
    // The modified state of the loaded test changed (the window title shows it).
    virtual void modifiedChanged(bool modified) { (void)modified; }
};

// The sink used when none is installed.
ViewRefresher& noViewRefresher();

} // namespace vardex
