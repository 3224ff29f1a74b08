/*
 * Encodes the image into memory first, so an image that fails to encode returns its fault before
 * writeFileReplacing is called for the target path.
 */
#include "view/png_file.h"

#include <QBuffer>
#include <QByteArray>

WriteFault writePng(const QImage& image, const std::filesystem::path& file, const Progress& progress)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {WriteFault::Code::NotEncoded};
    if (progress)
        progress(1, 2);  // encoded; the write is left
    return writeFileReplacing(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
