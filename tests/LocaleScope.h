#pragma once

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

// The locales whose numbers differ most from the C locale's: a decimal comma,
// and thousands grouped with "." or with a narrow no-break space. Writers of
// numbers for machines are tested under them (scripts/install-deps --tests
// generates them).
inline constexpr const char* ForeignNumberLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8"};

// The user's locale in every form a writer could follow, for the life of the
// object: the C library's, C++'s global one and Qt's default.
class TLocaleScope {
public:
    explicit TLocaleScope(const char* name)
        : name_(name)
        , savedC_(std::setlocale(LC_ALL, nullptr))
    {
#ifdef _WIN32
        // Windows' C runtime names its locales otherwise, and MinGW's C++
        // library knows none but "C": the C library's and Qt's are set.
        const bool german = std::string(name).rfind("de_", 0) == 0;
        if (std::setlocale(LC_ALL, german ? "German_Germany.1252" : "French_France.1252") == nullptr)
            return;
#else
        if (std::setlocale(LC_ALL, name) == nullptr)
            return;
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            std::setlocale(LC_ALL, savedC_.c_str());
            return;
        }
#endif
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
        Ok = true;
    }
    ~TLocaleScope()
    {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
        QLocale::setDefault(savedQt_);
    }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

    // Whether the locale is in force, and groups thousands as it should.
    testing::AssertionResult Took() const
    {
        if (!Ok)
            return testing::AssertionFailure()
                   << name_ << " is not installed (scripts/install-deps --tests generates it)";
        const QString grouped = QLocale().toString(1234567);
        if (grouped != QStringLiteral("1.234.567") && grouped != QString::fromUtf8("1\u202f234\u202f567"))
            return testing::AssertionFailure() << name_ << " groups 1234567 as " << grouped.toStdString();
        return testing::AssertionSuccess();
    }

    bool Ok = false;

private:
    std::string name_;
    std::string savedC_;
    std::locale savedCpp_;
    QLocale savedQt_;
};
