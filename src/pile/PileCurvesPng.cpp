/*
 * Renders the curves into an image in memory and encodes that image as PNG. The writing function
 * encodes the whole picture into a byte array before it goes near the target, so a failed encoding
 * leaves the file at path alone.
 */
#include "PileCurvesPng.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include "AtomicFile.h"

namespace vardex {

namespace {

QSize heldSize(const QSize& size) {
    using O = PileCurvesPictureOptions;
    return QSize(std::clamp(size.width(), O::kMinSize.width(), O::kMaxSize.width()),
                 std::clamp(size.height(), O::kMinSize.height(), O::kMaxSize.height()));
}

} // namespace

QImage pileCurvesImage(const PileResult& result, const PileCurvesPictureOptions& options) {
    // The style is made from the held size, not the requested one: a request of 100 × 9000 becomes
    // a picture of 320 × 8000 pixels with its texts sized for that.
    const QSize size = heldSize(options.size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    PileCurvesStyle style = PileCurvesStyle::image(size);
    style.verdictBox = options.verdictBox;
    QPainter painter(&image);
    PileCurves(result).paint(painter, QRectF(0, 0, size.width(), size.height()), style,
                             options.current);
    return image;
}

WriteResult writePileCurvesPng(const PileResult& result, const std::string& path,
                               const PileCurvesPictureOptions& options) {
    const QImage image = pileCurvesImage(result, options);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return WriteResult::failed(WriteFailure::WriteFailed, path, "无法生成 PNG 图片：" + path);
    return writeFileAtomically(path, bytes.constData(), std::size_t(bytes.size()));
}

} // namespace vardex
