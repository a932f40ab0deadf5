#include "database/lib_data_btrieve_buffers.h"

#include <map>

namespace Lib_Data_BTRieve {

// TODO(engine): replaced by the record buffers with their field tables and image lengths.
QByteArray& ImageBuffer(int16_t noFichier)
{
    static std::map<int16_t, QByteArray> buffers;
    QByteArray& image = buffers[noFichier];
    if (image.isEmpty()) {
        image = QByteArray(4008, '\0');
    }
    return image;
}

bool ABuffer(int16_t noFichier)
{
    return noFichier >= 0 && noFichier <= 45 && noFichier != 8 && noFichier != 17 &&
           noFichier != 18 && noFichier != 39;
}

} // namespace Lib_Data_BTRieve
