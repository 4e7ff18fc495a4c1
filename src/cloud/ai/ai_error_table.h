#pragma once

// A feature's fixed failures as data: the service's error name and, for each case number, the
// sentence the user reads. A case that carries the server's own words shows them instead of
// its sentence. Pure value; any thread once built.

#include "cloud/ai/ai_service_failure.h"

#include <QString>

#include <utility>
#include <vector>

namespace frambolt {

struct AIErrorText {
    int code = 0;
    QString text;
};

class AIErrorTable {
public:
    AIErrorTable(QString domain, std::vector<AIErrorText> texts)
        : m_domain(std::move(domain)), m_texts(std::move(texts))
    {
    }

    const QString& domain() const { return m_domain; }

    // The case's sentence; a non-empty `message` (the server's words) stands in for it.
    QString description(int code, const QString& message = {}) const
    {
        if (!message.isEmpty())
            return message;
        for (const AIErrorText& entry : m_texts)
            if (entry.code == code)
                return entry.text;
        return {};
    }

    AIServiceFailure failure(int code, const QString& message = {}) const
    {
        return {AIServiceFailure::Kind::service, m_domain, code, description(code, message)};
    }

    template <class Error>
    QString description(Error error, const QString& message = {}) const
    {
        return description(int(error), message);
    }
    template <class Error>
    AIServiceFailure failure(Error error, const QString& message = {}) const
    {
        return failure(int(error), message);
    }

private:
    QString m_domain;
    std::vector<AIErrorText> m_texts;
};

} // namespace frambolt
