#include "views/TreeImages.h"

#include <QPixmap>
#include <array>

#include "views/TreeItemKinds.h"

// The pictures live in the views library, which is static: its resources are linked in
// only when something asks for them by name.
static void InitTreeImageResources() { Q_INIT_RESOURCE(images); }

namespace tessely {

namespace {
constexpr int kImageSize = 16;

void InitImages() {
    static const bool done = [] {
        InitTreeImageResources();
        return true;
    }();
    (void)done;
}
}  // namespace

const QIcon& TreeImage(int index) {
    static const std::array<QIcon, kImageCount> images = [] {
        InitImages();
        std::array<QIcon, kImageCount> icons;
        const QPixmap strip(QStringLiteral(":/images/tree_images.png"));
        for (int i = 0; i < kImageCount; ++i) {
            if (strip.width() >= (i + 1) * kImageSize) {
                icons[i] = QIcon(strip.copy(i * kImageSize, 0, kImageSize, kImageSize));
            }
        }
        return icons;
    }();
    static const QIcon none;
    return index >= 0 && index < kImageCount ? images[index] : none;
}

QIcon AppIcon() {
    InitImages();
    return QIcon(QStringLiteral(":/images/tessely.png"));
}

}  // namespace tessely
