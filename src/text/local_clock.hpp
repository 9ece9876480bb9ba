// The machine's local wall-clock time, broken down, and the 12-hour clock of the
// US forms the pharmacy systems read. Built by hand rather than with strftime, so
// that the desktop's locale (which GTK applies to the process) cannot change
// "AM"/"PM".
#pragma once
#include <chrono>
#include <ctime>

namespace ve::text {

std::tm local_time(std::chrono::system_clock::time_point t);

// 1 to 12, and its "AM" or "PM".
int hour_of_12(const std::tm& local);
const char* am_pm(const std::tm& local);

}  // namespace ve::text
