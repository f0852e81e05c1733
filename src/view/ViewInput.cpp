// Keys, pen strokes and taps on the map.
#include "view/CMyKurevoView.h"

void CMyKurevoView::OnKeyDown(int, int) {}

void CMyKurevoView::OnPenDown(Point) {}

void CMyKurevoView::OnPenUp(Point) {}

void CMyKurevoView::OnDoubleTap(Point) {}
