// The tap-and-hold menus over the map.
#include "view/CMyKurevoView.h"

void CMyKurevoView::OnTapAndHold(Point) {}
