// Renders an SVG picture into PNG files of the given square sizes: the
// program icon of the icon theme and of the desktop entry.
//   velquin_render_icon <svg> <png>:<size> ...
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <svg> <png>:<size> ...\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: not a picture\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        const qsizetype colon = args[i].lastIndexOf(':');
        const int size = colon > 0 ? args[i].mid(colon + 1).toInt() : 0;
        if (size <= 0) {
            std::fprintf(stderr, "%s: no size\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        svg.render(&p);
        p.end();
        if (!image.save(args[i].left(colon), "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(args[i].left(colon)));
            return 1;
        }
    }
    return 0;
}
