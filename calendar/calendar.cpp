#include "form1.h"

TDateTime TForm1::EasterSunday(Word)
{
    return 0;
}

bool TForm1::IsHoliday(TDateTime)
{
    return false;
}

int TForm1::DaysInMonth(int, int)
{
    return 31;
}

int TForm1::WeekNumber(TDateTime)
{
    return 1;
}
