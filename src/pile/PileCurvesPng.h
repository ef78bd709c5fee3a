#pragma once
// The depth curves of a pile as a PNG picture, drawn by the same renderer as the window's
// page and the report. The file is written through OutputFile: an existing picture is
// replaced only by a complete new one.

#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "PileCurves.h"
#include "WriteResult.h"

namespace vardex {

struct PileCurvesPictureOptions {
    QSize size{1600, 900}; // pixels; held within kMinSize .. kMaxSize
    bool verdictBox = true;
    std::optional<PileCurvePoint> current;

    static constexpr QSize kMinSize{320, 200};
    static constexpr QSize kMaxSize{8000, 8000};
};

// The picture itself (white behind the curves).
QImage pileCurvesImage(const PileResult& result, const PileCurvesPictureOptions& options = {});

// Writes the picture to path as PNG.
WriteResult writePileCurvesPng(const PileResult& result, const std::string& path,
                               const PileCurvesPictureOptions& options = {});

} // namespace vardex
