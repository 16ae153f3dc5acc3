#pragma once
// Fixtures of the view framework tests: a bare main window with an MDI area,
// a data folder for the INI files, a scripted message service, a fake
// variant, and a reflector window class that records what reaches it and
// answers the messages a test gives it, registered under a few view kinds.

#include "common/FakeProject.h"
#include "common/ItemFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/AppConfig.h"
#include "core/PrivateMessages.h"
#include "views/CoreSubsystem.h"
#include "views/ReflexForms.h"
#include "views/Reflectors.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A reflector window that logs messages and updates; answers per message number.
class TestViewForm : public TReflexForm
{
public:
    TestViewForm(TViewLink *AViewLink, quint16 AViewType)
        : TReflexForm(AViewLink, AViewType, QStringLiteral("Окно %1").arg(AViewType))
    {
        OnUpdate = [this](TPrimaryForm *) { ++Updates; };
    }
    ~TestViewForm() override { Log().push_back(this); }

    // Windows freed, in order, across all test windows.
    static std::vector<const void *> &Log()
    {
        static std::vector<const void *> log;
        return log;
    }

    std::vector<TMessage> Received;
    QHash<quint16, intptr_t> Answers;
    int Updates = 0;
    bool Graphics = false;
    bool RootItem = false;
    // A filler of $B0EB: the list it was given.
    void *FilledList = nullptr;

    bool CanShowGraphics() override { return Graphics; }
    bool HasRootItem() override { return RootItem; }
    int ReceivedCount(quint16 Msg) const
    {
        int n = 0;
        for (const TMessage &m : Received)
            n += m.Msg == Msg;
        return n;
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M);
        if (M.Msg == VmFillGraphicList) {
            FilledList = reinterpret_cast<void *>(M.LParam);
            M.Result = Answers.value(VmFillGraphicList);
            return true;
        }
        const auto it = Answers.constFind(quint16(M.Msg));
        if (it != Answers.constEnd()) {
            M.Result = *it;
            return true;
        }
        return TReflexForm::HandleMessage(M);
    }
};

// A window whose row list cannot be made.
class FailingViewForm : public TReflexForm
{
public:
    FailingViewForm(TViewLink *AViewLink, quint16 AViewType) : TReflexForm(AViewLink, AViewType)
    {
        throw EReflexCrtError(QStringLiteral("Ошибка создания списка рефлекторов для окна \"%1\"").arg(AViewType));
    }
};

// Test window kinds: 2, 5, 21, 22, 600 and 607 are plain windows, 998 fails to build.
inline void RegisterTestViews()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterCoreViews();
    for (int kind : {2, 5, 21, 22, 600, 607})
        RegisterView(QStringLiteral("TTestViewForm%1").arg(kind), &CreateViewInstance<TestViewForm>, quint16(kind));
    RegisterView(QStringLiteral("TFailingViewForm"), &CreateViewInstance<FailingViewForm>, 998);
}

// An item whose sub-column 1 holds quantities and the others money.
class TypedTestItem : public TestMatrixItem
{
public:
    using TestMatrixItem::TestMatrixItem;
    QString ItemName;
    QString GetName() override { return ItemName; }
    void SetName(const QString &Value) override { ItemName = Value; }
    TTypeEcoData GetDataType(int J, int) override { return J == 1 ? dtNat : (J == 2 ? dtNone : dtCost); }
};

class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
        RegisterItemFixtureClasses();
        RegisterTestViews();
        m_main = std::make_unique<QMainWindow>();
        m_area = new QMdiArea;
        m_main->setCentralWidget(m_area);
        m_main->resize(1000, 700);
        m_main->show();
        SetViewHostArea(m_area);
    }
    void TearDown() override
    {
        Flush();
        SetViewHostArea(nullptr);
        m_main.reset();
        AppConfig::Finalize(0);
    }

    // A variant (a fact production variant, number 5) with a family 21 of items.
    FakeProject *NewProject()
    {
        auto *project = new FakeProject;
        auto *family = new TestTreeFamily(project, 21);
        family->SetPriority(120);
        return project;
    }
    TestTreeFamily *Family(TKvorHostObject *Project, int Number)
    {
        return dynamic_cast<TestTreeFamily *>(Project->SearchObject(qint16(Number), 0, 0));
    }
    // Delivers posted messages and frees closed windows.
    static void Flush()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static TestViewForm *Open(TViewManager *Manager, int Kind)
    {
        return dynamic_cast<TestViewForm *>(FormFromParam(Manager->Perform(VmOpenView, quint16(Kind), 0)));
    }
    static std::vector<int> Kinds(const TViewManager *Manager)
    {
        std::vector<int> kinds;
        for (TPrimaryForm *f : Manager->ViewList())
            kinds.push_back(f->ViewType());
        return kinds;
    }

    QTemporaryDir m_dir;
    ScriptedMessageService m_messages;
    std::unique_ptr<QMainWindow> m_main;
    QMdiArea *m_area = nullptr;
};
