/*
 * Draws the icons in code with QPainter. The public functions check the index and then ask Cached,
 * which paints only on the first request for a key and keeps the icon until the application object
 * goes. PictureIcon and StateIcon build one icon from pixmaps of several sizes. Each pixmap comes
 * from Paint, which maps a 16x16 grid onto the wanted size, so the drawing code works in grid
 * units throughout. Pictures gives the glyph and colour for an index, and DrawGlyph turns them
 * into shapes.
 */
#include "db/ui/uImageList.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// What a picture shows. Each is drawn on a 16x16 grid and scaled.
enum class TGlyph { Door, ApartmentDoor, InnerDoor, CommonDoor, Building, Floor, Room,
                    Department, Staff, Section, Period, Hotel, Lift, Marker };

struct TPicture {
    TGlyph glyph;
    QRgb colour;
    bool selected;  // drawn on a highlight, for the selected state of a tree node
};

// The small image list by index; unlisted indexes get a coloured marker.
const QHash<int, TPicture>& Pictures()
{
    // Built on the first call and constant from then on. Entries 38, 39 and 40 repeat the glyph
    // and colour of 36, 24 and 25 and differ only in the flag, so a change to one of a pair
    // belongs in the other as well.
    static const QHash<int, TPicture> table{
        {0, {TGlyph::Door, 0xFF8B5A2B, false}},
        {1, {TGlyph::ApartmentDoor, 0xFF1F7A7A, false}},
        {2, {TGlyph::InnerDoor, 0xFFC08A4A, false}},
        {3, {TGlyph::CommonDoor, 0xFF4F6F52, false}},
        {24, {TGlyph::Building, 0xFF4A6FA5, false}},
        {25, {TGlyph::Floor, 0xFF3C8DBC, false}},
        {26, {TGlyph::Room, 0xFF8B5A2B, false}},
        {29, {TGlyph::Department, 0xFF6A4C93, false}},
        {30, {TGlyph::Staff, 0xFF2E7D32, false}},
        {31, {TGlyph::Section, 0xFFB26A00, false}},
        {32, {TGlyph::Period, 0xFF00796B, false}},
        {36, {TGlyph::Hotel, 0xFFB03A2E, false}},
        {38, {TGlyph::Hotel, 0xFFB03A2E, true}},
        {39, {TGlyph::Building, 0xFF4A6FA5, true}},
        {40, {TGlyph::Floor, 0xFF3C8DBC, true}},
        {52, {TGlyph::Lift, 0xFF455A64, false}},
    };
    return table;
}

// Room states: colours a front desk tells apart at a glance.
const QRgb kStateColours[kStateImageCount] = {
    0xFF2E9E44,  // 0 clean: green
    0xFF9C6B30,  // 1 dirty: brown
    0xFF1E6FD9,  // 2 booked: blue
    0xFFD32F2F,  // 3 occupied: red
    0xFF8E44AD,  // 4 reserve: purple
    0xFF7F7F7F,  // 5 disabled: grey, crossed
    0xFF17A2B8,  // 6 apartment door: teal
    0xFFF0B400,  // 7 common door: gold
};

// Steps the hue by 47 degrees per index and wraps at 360: index 8 gives 376 % 360 = 16. As 47 and
// 360 share no factor, no two indexes below 360 get the same hue. The index must not be negative,
// which the range checks of the public functions ensure.
QColor MarkerColour(int index) { return QColor::fromHsv((index * 47) % 360, 150, 190); }

void DrawDoor(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setBrush(c);
    p.drawRect(r);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.center().y()), 0.8, 0.8);
}

// Windows stand three to a row at a pitch of 3 units. The fourth row spans 12.5 to 14 and the body
// ends at 15, so more than 4 floors would put windows below the building.
void DrawBuilding(QPainter& p, const QColor& c, int floors)
{
    p.setBrush(c);
    p.drawRect(QRectF(3, 2, 10, 13));
    p.setBrush(Qt::white);
    for (int row = 0; row < floors; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4.5 + col * 3, 3.5 + row * 3, 1.5, 1.5));
}

// The outline pen set first is a darker shade of the fill. Cases that replace the pen or brush
// leave it changed, so a caller that draws more afterwards has to set its own.
void DrawGlyph(QPainter& p, TGlyph glyph, const QColor& c)
{
    const QPen outline(c.darker(170), 1.0);
    p.setPen(outline);
    switch (glyph) {
    case TGlyph::Door:
        DrawDoor(p, QRectF(4, 1.5, 8, 13.5), c);
        break;
    case TGlyph::ApartmentDoor:  // a double door
        DrawDoor(p, QRectF(2, 1.5, 6, 13.5), c);
        DrawDoor(p, QRectF(8, 1.5, 6, 13.5), c);
        break;
    case TGlyph::InnerDoor:  // a door inside the apartment's outline
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        DrawDoor(p, QRectF(5, 4, 6, 10.5), c);
        break;
    case TGlyph::CommonDoor: {  // an arched gate
        QPainterPath arch;
        arch.moveTo(2, 15);
        arch.lineTo(2, 7);
        // Starts at 180 degrees, the point (2, 7) where the left side ended; the negative sweep
        // runs clockwise over the top to (14, 7), where the right side begins.
        arch.arcTo(QRectF(2, 1, 12, 12), 180, -180);
        arch.lineTo(14, 15);
        arch.closeSubpath();
        p.setBrush(c);
        p.drawPath(arch);
        p.setPen(QPen(Qt::white, 1.0));
        p.drawLine(QPointF(8, 4), QPointF(8, 15));
        break;
    }
    case TGlyph::Building:
        DrawBuilding(p, c, 4);
        break;
    case TGlyph::Floor:  // stacked slabs
        p.setBrush(c.lighter(130));
        p.drawRect(QRectF(1.5, 3, 13, 3));
        p.setBrush(c);
        p.drawRect(QRectF(1.5, 7, 13, 3));
        p.setBrush(c.lighter(130));
        p.drawRect(QRectF(1.5, 11, 13, 3));
        break;
    case TGlyph::Room:  // a room with its door
        p.setBrush(QColor(0xF5, 0xE6, 0xC8));
        p.drawRect(QRectF(1.5, 3, 13, 11.5));
        DrawDoor(p, QRectF(6, 7, 4.5, 7.5), c);
        break;
    case TGlyph::Department:  // an organisation chart
        p.setBrush(c);
        p.drawRect(QRectF(5.5, 1.5, 5, 4));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 8));
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        p.drawLine(QPointF(3.5, 8), QPointF(3.5, 10));
        p.drawLine(QPointF(12.5, 8), QPointF(12.5, 10));
        p.drawRect(QRectF(1.5, 10, 4, 4));
        p.drawRect(QRectF(10.5, 10, 4, 4));
        break;
    case TGlyph::Staff:  // a person
        p.setBrush(c);
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        // Chord angles count in sixteenths of a degree, so this is the upper half of an ellipse
        // centred on y = 15: shoulders that reach up to 8.5.
        p.drawChord(QRectF(2, 8.5, 12, 13), 0, 180 * 16);
        break;
    case TGlyph::Section:  // a list of ranges
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(c, 1.5));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4.5, 4 + i * 3), QPointF(11.5, 4 + i * 3));
        break;
    case TGlyph::Period:  // a clock
        p.setBrush(Qt::white);
        p.setPen(QPen(c, 1.5));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
        break;
    case TGlyph::Hotel: {  // a building under a roof with a flag
        QPainterPath roof;
        roof.moveTo(1, 6);
        roof.lineTo(8, 1.5);
        roof.lineTo(15, 6);
        roof.closeSubpath();
        p.setBrush(c);
        p.drawPath(roof);
        p.setBrush(c.lighter(160));
        p.drawRect(QRectF(2.5, 6, 11, 9));
        p.setBrush(c);
        p.drawRect(QRectF(6.5, 10, 3, 5));
        break;
    }
    case TGlyph::Lift:  // a car with up and down arrows
        p.setBrush(c.lighter(170));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(c);
        p.drawPolygon(QPolygonF{QPointF(8, 3), QPointF(11, 7), QPointF(5, 7)});
        p.drawPolygon(QPolygonF{QPointF(8, 13), QPointF(11, 9), QPointF(5, 9)});
        break;
    case TGlyph::Marker:
        p.setBrush(c);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
        break;
    }
}

// Paints a picture on a transparent square of the given size.
QPixmap Paint(int size, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(size, size);
    // The content of a new pixmap is undefined, so it has to be cleared before anything is drawn
    // on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

QPixmap PicturePixmap(int index, int size)
{
    const auto it = Pictures().constFind(index);
    const TPicture picture = it != Pictures().constEnd() ? it.value()
                                                         : TPicture{TGlyph::Marker, MarkerColour(index).rgba(), false};
    return Paint(size, [&](QPainter& p) {
        // The highlight is drawn first so that it lies behind the glyph. Its missing pen does not
        // carry over, since DrawGlyph sets its own.
        if (picture.selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0xD5, 0x4F));
            p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
        }
        DrawGlyph(p, picture.glyph, QColor::fromRgba(picture.colour));
    });
}

QIcon PictureIcon(int index, int selectedIndex, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        icon.addPixmap(PicturePixmap(index, size), QIcon::Normal);
        // With a negative selectedIndex no Selected pixmap is added, and QIcon derives that look
        // from the normal one.
        if (selectedIndex >= 0)
            icon.addPixmap(PicturePixmap(selectedIndex, size), QIcon::Selected);
    }
    return icon;
}

// The status indexes kStateColours directly, so it must already be in range; StateImage checks
// that.
QIcon StateIcon(int status)
{
    const QColor c = QColor::fromRgba(kStateColours[status]);
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(Paint(size, [&](QPainter& p) {
            p.setPen(QPen(c.darker(160), 1.0));
            p.setBrush(c);
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            if (status == 5) {  // disabled: crossed out
                p.setPen(QPen(Qt::white, 1.8));
                p.drawLine(QPointF(5, 11), QPointF(11, 5));
            }
        }));
    return icon;
}

// Icons are painted once and kept; the key is the list and the index.
QIcon Cached(int list, int index, const std::function<QIcon()>& make)
{
    static QHash<int, QIcon> cache;
    // Pixmaps must not outlive the application object.
    static const bool cleared = (qAddPostRoutine([] { cache.clear(); }), true);
    Q_UNUSED(cleared);
    // Each list has 10000 keys to itself. The largest index is a pair from TreeImage, 63 * 100 +
    // 63 = 6363, so the lists cannot run into each other. Raising kSmallImageCount above 100 would
    // make the pairs ambiguous.
    const int key = list * 10000 + index;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make());
    return it.value();
}

}  // namespace

QIcon SmallImage(int index)
{
    if (index < 0 || index >= kSmallImageCount)
        return QIcon();
    return Cached(0, index, [index] { return PictureIcon(index, -1, {16, 32}); });
}

QIcon LargeImage(int index)
{
    if (index < 0 || index >= kSmallImageCount)
        return QIcon();
    return Cached(1, index, [index] { return PictureIcon(index, -1, {32, 48}); });
}

QIcon StateImage(int roomStatus)
{
    if (roomStatus < 0 || roomStatus >= kStateImageCount)
        return QIcon();
    return Cached(2, roomStatus, [roomStatus] { return StateIcon(roomStatus); });
}

QIcon TreeImage(int image, int selectedImage)
{
    if (image < 0 || image >= kSmallImageCount)
        return QIcon();
    if (selectedImage < 0 || selectedImage >= kSmallImageCount || selectedImage == image)
        return SmallImage(image);
    // Image 36 with 38 when selected becomes index 3638 of list 3, apart from the plain icons of
    // list 0.
    return Cached(3, image * 100 + selectedImage,
                  [=] { return PictureIcon(image, selectedImage, {16, 32}); });
}
