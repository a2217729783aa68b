// Draws the small button pictures of the main window, 16 × 16 with a
// transparent background: the menu button's picture and the two loudspeakers
// of the sound button (on, and struck through in red for off).
// Writes <out>/pictures/menu.png, sound_on.png and sound_off.png.
//
//   gen_glyphs [resources-folder]

#include "tools/PictureTools.h"

using namespace pictures;

namespace {

QImage Blank()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

const std::initializer_list<std::pair<char, QRgb>> kKey = {{'K', Black}, {'G', Gray}, {'S', Silver}, {'W', White},
                                                           {'N', Navy},  {'R', Red},  {'r', Maroon}};

// A little popup menu: a framed list with a highlighted row and an arrow.
QImage Menu()
{
    QImage img = Blank();
    PaintGrid(img, 0, 0,
              {"................", ".KKKKKKKKKKKK...", ".KWWWWWWWWWWKG..", ".KWKKKKKKWWWKG..", ".KWWWWWWWWWWKG..",
               ".KNNNNNNNNNNKG..", ".KNWWWWWWWNNKG..", ".KNNNNNNNNNNKG..", ".KWWWWWWWWWWKG..", ".KWKKKKKWWWWKG..",
               ".KWWWWWWWWWWKG..", ".KWKKKKKKKWWKG..", ".KWWWWWWWWWWKG..", ".KKKKKKKKKKKKG..", "..GGGGGGGGGGGG..",
               "................"},
              kKey);
    return img;
}

QImage Speaker(bool waves)
{
    QImage img = Blank();
    PaintGrid(img, 0, 0,
              {"................", "......K.........", ".....KK.........", "....KWK.........", "...KWSK.........",
               "KKKWSSK.........", "KWWSSSK.........", "KWSSSSK.........", "KWSSSSK.........", "KSSSSGK.........",
               "KKKKSGK.........", "...KSGK.........", "....KGK.........", ".....KK.........", "......K.........",
               "................"},
              kKey);
    if (waves)
        PaintGrid(img, 0, 0,
                  {"................", "................", "............N...", ".............N..", ".........N....N.",
                   "..........N...N.", "..........N....N", "........N..N...N", "........N..N...N", "..........N....N",
                   "..........N...N.", ".........N....N.", ".............N..", "............N...", "................",
                   "................"},
                  kKey);
    return img;
}

// The speaker struck through from bottom left to top right.
QImage SpeakerOff()
{
    QImage img = Speaker(false);
    for (int i = 1; i < 15; ++i) {
        img.setPixel(i, 15 - i, Red);
        img.setPixel(i, 14 - i, Red);
        if (i < 14)
            img.setPixel(i + 1, 15 - i, Maroon);
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    const QString dir = OutDir(argc, argv) + QStringLiteral("/pictures/");
    WritePng(Menu(), dir + QStringLiteral("menu.png"));
    WritePng(Speaker(true), dir + QStringLiteral("sound_on.png"));
    WritePng(SpeakerOff(), dir + QStringLiteral("sound_off.png"));
    return 0;
}
