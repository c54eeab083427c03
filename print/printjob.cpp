#include "form1.h"

void TForm1::Button1Click()
{
}

int TForm1::DrawDayColumn(int, int, TSpinEdit *)
{
    return 0;
}
