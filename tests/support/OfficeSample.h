#pragma once
// The test the office export tests share: a pile of three points with distinctive values,
// one of them without a first arrival, loaded into a document the way the window loads a
// file. Header: 工程名称 桥梁桩基, 试块名称 1号桩, 检测日期 2024年03月05日, 测距 400 mm,
// 起始位置 0.5 m, 测点间距 0.25 m, 发射电压 500 V, sampling code 3 (0.40 us), 声时修正 2.5 us.

#include <cstring>
#include <string>
#include <vector>

#include "CVardexDoc.h"
#include "RawFile.h"
#include "TempDir.h"

namespace vardex::fixtures {

struct SamplePoint {
    float soundTime, amplitude, frequency;
};

inline CProfile sampleProfile(const std::vector<SamplePoint>& points = {{100.0f, 95.5f, 40.5f},
                                                                        {102.5f, 90.25f, 38.25f},
                                                                        {0.0f, 0.0f, 0.0f}}) {
    CProfile p;
    ProfileHeader& h = p.mutableHeader();
    h.distance = 400;
    h.columnCount = 1;
    h.samplingPeriodCode = 3;
    h.transmitVoltage = 500;
    h.timeCorrection = 2.5f;
    h.startPosition = 0.5f;
    h.pointSpacing = 0.25f;
    p.setProjectName("桥梁桩基");
    p.setMemberName("1号桩");
    p.setTestDate("2024年03月05日");
    std::vector<MeasPoint> records(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        MeasPoint& m = records[i];
        std::snprintf(m.label, sizeof m.label, "%03u", unsigned(i + 1));
        m.distance = h.distance;
        m.soundTime = points[i].soundTime;
        m.amplitude = points[i].amplitude;
        m.frequency = points[i].frequency;
        m.position = 0.5f + 0.25f * float(i);
        std::memset(m.wave, 127, sizeof m.wave);
    }
    p.setPoints(std::move(records));
    p.recompute();
    return p;
}

// A document holding profile, loaded from a raw file written to a fresh folder.
struct DocWithProfile {
    TempDir dir;
    CVardexDoc doc;
    explicit DocWithProfile(const CProfile& profile) {
        std::string path = dir.file("test.CS");
        writeProfile(profile, path);
        doc.OnOpenDocument(path);
    }
};

} // namespace vardex::fixtures
