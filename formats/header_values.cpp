/*
 * Tests decoded header values for ones that cannot be real and words each finding as a sentence.
 * The header checks append to a list in a fixed order, so an empty list means nothing was found.
 * Both share one date test, whose helper returns an empty string for a date that passes.
 */
#include "header_values.h"

#include "text_format.h"

namespace kwx {
namespace {

bool leapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t daysIn(int32_t year, int32_t month) {
    constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1..12, as it indexes the table. The leap rule makes February 29
    // days long in 2000 and 2024, but 28 in 1900.
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

std::string dateProblem(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second) {
    if (possibleDate(year, month, day, hour, minute, second)) return {};
    return formatText("The recording date %d-%d-%d %d:%d:%d is not a date", year, month, day, hour,
                      minute, second);
}

void negativeCount(std::vector<std::string>& problems, const char* field, int32_t value) {
    if (value < 0)
        problems.push_back(formatText("%s is %d; a count cannot be negative", field, value));
}

}  // namespace

bool possibleDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second) {
    // Has to come before the range test, which refuses year 0. All six values must be 0: a zero
    // date with second 1 is still a problem.
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0) return true;
    // The month is tested before daysIn() uses it, and && stops there when it is out of range.
    // Second 60 is let through, as a leap second has it.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysIn(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 60;
}

std::vector<std::string> impossibleKwxHeaderValues(const KwxFileHeader& h) {
    std::vector<std::string> problems;
    if (h.TickRate <= 0) {
        problems.push_back(formatText("TickRate is %d; it must be more than 0", h.TickRate));
    }
    negativeCount(problems, "SpikeChannelCount", h.SpikeChannelCount);
    negativeCount(problems, "EventChannelCount", h.EventChannelCount);
    negativeCount(problems, "SlowChannelCount", h.SlowChannelCount);
    negativeCount(problems, "PointsPerWaveform", h.PointsPerWaveform);
    if (auto date = dateProblem(h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second);
        !date.empty()) {
        problems.push_back(date);
    }
    return problems;
}

std::vector<std::string> impossibleDdtHeaderValues(const DdtHeader& h) {
    std::vector<std::string> problems;
    if (auto date = dateProblem(h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second);
        !date.empty()) {
        problems.push_back(date);
    }
    return problems;
}

}  // namespace kwx
