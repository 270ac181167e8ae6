#pragma once
// The program's image lists, painted at run time: the small menu and tree images
// ("ilMenuSmall"), the room-state images of the room list, and the large images of
// its icon view. Indexes outside a list give an empty icon.
#include <QIcon>

constexpr int kSmallImageCount = 64;

// Small images (16x16 and 32x32). The ones with a meaning: 0 ordinary room door,
// 1 apartment outer door, 2 apartment inner room, 3 common door, 24 building,
// 25 floor, 26 room, 29 department, 30 staff, 31 section, 32 period, 36 hotel,
// 38 hotel selected, 39 building selected, 40 floor selected, 52 lift.
QIcon SmallImage(int index);
// A tree node's icon: the small image, and the other one in the selected mode.
QIcon TreeImage(int image, int selectedImage);
// The same pictures at 32x32 and 48x48 for the icon view.
QIcon LargeImage(int index);
// Room states: 0 clean, 1 dirty, 2 booked, 3 occupied, 4 reserve, 5 disabled,
// 6 apartment door, 7 common door; any other value has no image.
QIcon StateImage(int roomStatus);
constexpr int kStateImageCount = 8;
