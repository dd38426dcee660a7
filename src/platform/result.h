#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <QString>

// What went wrong, in words for the user: message says what happened and what the user can
// do; context says what was being done ("Reading the key map"), for the log and for a
// message that needs it. detail carries what the layer below knew (a block transfer's
// BlockResult, say) for callers that act on it.
template <class Detail = std::monostate>
struct Failure {
    QString message;
    QString context;
    Detail detail{};

    // The message, with its context in front when there is one.
    QString text() const { return context.isEmpty() ? message : context + QStringLiteral(": ") + message; }
};

// A value, or the failure that stopped it. Every outcome that can fail and is shown to the
// user has this shape, so success reads one way (ok()) and the words one way (message()).
template <class T = void, class Detail = std::monostate>
class [[nodiscard]] Result {
public:
    using Value = T;
    using FailureType = Failure<Detail>;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(FailureType failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    static Result failed(QString message, QString context = {}, Detail detail = {}) {
        return Result(FailureType{std::move(message), std::move(context), std::move(detail)});
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // Empty on success.
    const FailureType& failure() const { return std::get<1>(m_state); }
    QString message() const { return ok() ? QString() : failure().message; }
    QString context() const { return ok() ? QString() : failure().context; }
    QString text() const { return ok() ? QString() : failure().text(); }
    const Detail* detail() const { return ok() ? nullptr : &failure().detail; }

private:
    std::variant<T, FailureType> m_state;
};

// Success with nothing to hand over.
template <class Detail>
class [[nodiscard]] Result<void, Detail> {
public:
    using Value = void;
    using FailureType = Failure<Detail>;

    Result() = default;
    Result(FailureType failure) : m_failure(std::move(failure)) {}

    static Result failed(QString message, QString context = {}, Detail detail = {}) {
        return Result(FailureType{std::move(message), std::move(context), std::move(detail)});
    }

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }

    const FailureType& failure() const { return *m_failure; }
    QString message() const { return ok() ? QString() : m_failure->message; }
    QString context() const { return ok() ? QString() : m_failure->context; }
    QString text() const { return ok() ? QString() : m_failure->text(); }
    const Detail* detail() const { return ok() ? nullptr : &m_failure->detail; }

private:
    std::optional<FailureType> m_failure;
};
