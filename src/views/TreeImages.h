#pragma once
// The pictures of tree items and list rows, one per image index (views/TreeItemKinds.h),
// cut from the 16-pixel strip compiled into the program.

#include <QIcon>

namespace tessely {

// The picture of an image index; an empty icon for an index outside 0-11.
const QIcon& TreeImage(int index);
// The application's own icon, for windows.
QIcon AppIcon();

}  // namespace tessely
