// flitter-web-icons DIR: the page's app icons, drawn with the game's own butterfly: 192 and 512
// pixels on a rounded card, and a 512 one that fills its square for launchers that cut their
// own shape (the butterfly within the middle 80%). The site ships the PNG files it writes.
#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "scenes/art/Butterflies.h"
#include "scenes/art/Paint.h"

namespace {

void Draw(int size, bool maskable, const std::filesystem::path& file) {
    art::Surface surface(size, size);
    cairo_t* cr = surface.cr();
    const double s = size;
    if (!maskable)
        art::RoundedRect(cr, s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.2);
    else
        cairo_rectangle(cr, 0, 0, s, s);
    art::Gradient sky = art::LinearGradient(0, 0, 0, s);
    art::AddStop(sky.get(), 0, art::Hex(0x2b2350));
    art::AddStop(sky.get(), 1, art::Hex(0x14121f));
    cairo_set_source(cr, sky.get());
    cairo_fill(cr);
    art::Gradient glow = art::RadialGradient(s / 2, s * 0.48, 0, s * 0.45);
    art::AddStop(glow.get(), 0, art::Hex(0x9b8cff), 0.5);
    art::AddStop(glow.get(), 1, art::Hex(0x9b8cff), 0);
    cairo_set_source(cr, glow.get());
    cairo_paint(cr);
    cairo_translate(cr, s / 2, s / 2);
    const double across = maskable ? 0.27 : 0.32;  // half the butterfly's width, of the icon's
    cairo_scale(cr, s * across, s * across);
    art::DrawButterfly(cr, art::DesignOf(0));
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    if (cairo_surface_write_to_png(target, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: flitter-web-icons DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        std::filesystem::create_directories(dir);
        Draw(192, false, dir / "icon-192.png");
        Draw(512, false, dir / "icon-512.png");
        Draw(512, true, dir / "icon-maskable-512.png");
    } catch (const std::exception& e) {
        std::cerr << "flitter-web-icons: " << e.what() << "\n";
        return 1;
    }
    std::cout << "wrote the icons to " << dir.string() << "\n";
    return 0;
}
