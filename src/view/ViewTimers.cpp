// The view's timers: what each id does when it expires.
#include "view/CMyKurevoView.h"

void CMyKurevoView::OnTimer(int) {}
