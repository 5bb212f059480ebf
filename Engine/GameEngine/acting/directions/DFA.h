#pragma once

#include "containers/Map.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaTypeName.h"

// A deterministic automaton over words. Its tables (states, the transitions
// of each state by word class, entry actions) are built once and then only
// read; a walk through them is a DFA::Walk of its own, so two walks never
// share a current state and a walk started inside another is harmless.
template <class T>
class DFA {
public:
    // The class of a token; the walk's user data is passed along.
    using Classifier = T (*)(const T& token, void* userData);
    // Runs with the token (not its class) when a walk enters the state.
    using EntryAction = void (*)(const T& token, void* userData);

    template <class U>
    struct State {
        Map<U, U> mTransitions; // class -> next state name
        U mName;
        bool mbAccepting = false;
        EntryAction mpEntryAction = nullptr;

        static const char* GetMetaTypeName()
        {
            static const char* const name =
                MetaComposeNestedTypeName(MetaTemplateTypeName<T>("DFA"), MetaTemplateTypeName<U>("State"));
            return name;
        }
        // Size and lifecycle only: nothing stores a state.
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
        {
            description->mLifecycle = &MetaLifecycle<State>::kTable;
            return description;
        }
    };

    // ---- building ----
    // A name already present keeps its first definition.
    void AddState(const T& name, bool accepting, EntryAction action)
    {
        mStates.try_emplace(name, State<T>{Map<T, T>(), name, accepting, action});
    }
    // Overwrites the state's transition for that class; nothing when there is
    // no state `from`.
    void AddTransition(const T& from, const T& wordClass, const T& to)
    {
        if (State<T>* state = mStates.Find(from))
            state->mTransitions[wordClass] = to;
    }
    void SetStartState(const T& name) { mStartState = name; }
    void SetClassifier(Classifier classifier) { mpClassifier = classifier; }

    const State<T>* FindState(const T& name) const { return mStates.Find(name); }
    int GetStateCount() const { return int(mStates.size()); }

    // One walk through the automaton, from its start state.
    class Walk {
    public:
        Walk(const DFA& automaton, void* userData) : mAutomaton(automaton), mpUserData(userData) { Reset(); }

        void Reset()
        {
            mpCurrent = mAutomaton.FindState(mAutomaton.mStartState);
            mbAccepting = mpCurrent && mpCurrent->mbAccepting;
        }
        // Classifies the token and follows the current state's transition for
        // its class, running the next state's entry action. False, and
        // nothing changes, when there is no current state or no transition.
        bool Step(const T& token)
        {
            if (!mpCurrent || !mAutomaton.mpClassifier)
                return false;
            const T wordClass = mAutomaton.mpClassifier(token, mpUserData);
            const T* nextName = mpCurrent->mTransitions.Find(wordClass);
            const State<T>* next = nextName ? mAutomaton.FindState(*nextName) : nullptr;
            if (!next)
                return false;
            mpCurrent = next;
            mbAccepting = next->mbAccepting;
            if (next->mpEntryAction)
                next->mpEntryAction(token, mpUserData);
            return true;
        }
        bool IsAccepting() const { return mbAccepting; }
        const State<T>* GetCurrentState() const { return mpCurrent; }

    private:
        const DFA& mAutomaton;
        void* mpUserData;
        const State<T>* mpCurrent = nullptr;
        bool mbAccepting = false;
    };

private:
    Map<T, State<T>> mStates;
    T mStartState;
    Classifier mpClassifier = nullptr;
};
