#include "WaveText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "CProfile.h"
#include "TextFormat.h"

namespace vardex {

std::string waveText(const std::uint8_t (&wave)[kWaveSamples]) {
    std::string text;
    text.reserve(kWaveSamples * 6 + kWaveSamples / 20);
    for (int i = 0; i < kWaveSamples; ++i) {
        if (i != 0 && i % 20 == 0)
            text += '\n';
        text += strprintf("%4d  ", int(wave[i]));
    }
    return text;
}

QString waveTextFilePath(const QString& chosenPath) {
    const QFileInfo chosen(chosenPath);
    return QDir(chosen.path()).filePath(chosen.completeBaseName() + QStringLiteral(".txt"));
}

WaveTextResult writeWaveTextFile(const CProfile* profile, const QString& path, std::string* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString().toStdString();
        return WaveTextResult::CannotOpen;
    }
    const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr;
    if (point) {
        const std::string text = waveText(point->wave);
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            if (error)
                *error = file.errorString().toStdString();
            file.cancelWriting();
            return WaveTextResult::WriteFailed;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return WaveTextResult::WriteFailed;
    }
    return WaveTextResult::Written;
}

} // namespace vardex
