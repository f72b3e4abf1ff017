// Test helpers for offscreen pixel checks of a rendered widget.
#pragma once

#include <QImage>
#include <QRect>

// Pixels of exactly this colour inside area (clipped to the image).
inline int CountPixels(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  QRect a = area.intersected(image.rect());
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// Bounding box of the pixels inside area that are not the background colour; empty for none.
inline QRect InkBox(const QImage& image, const QRect& area, QRgb background) {
  QRect ink;
  QRect a = area.intersected(image.rect());
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x)
      if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}
