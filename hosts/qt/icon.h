// Icon 264, read from the icon file compiled into the program: one image per
// size, each scaled from the 32x32 art at build time.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// Every image of the icon, in the file's order.
QList<QImage> QtProgramIconImages();
// The 32x32 image, or the first when there is none of that size.
QImage QtProgramIconImage();
// Every size, for the window system to choose from.
QIcon QtProgramIcon();
