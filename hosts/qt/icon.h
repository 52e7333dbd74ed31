// Icon 264, read from the icon file compiled into the program.
#pragma once

#include <QIcon>
#include <QImage>

QImage QtProgramIconImage();
QIcon QtProgramIcon();
