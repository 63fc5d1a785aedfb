/*
 * Builds the main window and runs its two jobs as a chain of modal dialogs. Sorting goes from a
 * chooser that takes whole subtrees, through the list of selected files, to an in-memory sort
 * shown as a tree. The sorted files are written only when an output was chosen and "Speichern" was
 * pressed, and any files that could not be written appear in one final dialog. Distribution goes
 * from a leaf-only chooser to a CD plan at 650 that also lists the directories it set aside.
 * Closing the window quits the application.
 */
#include "mp3sort/main_window.hpp"

#include <QApplication>
#include <iostream>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mp3sort/cd_plan.hpp"
#include "mp3sort/directory_dialog.hpp"
#include "mp3sort/mp3_sort.hpp"
#include "mp3sort/result_dialogs.hpp"

namespace tunesift {

std::string directory_of_node_path(const std::string& node_path) {
    // The function drops the last character without checking it, so callers pass node paths that
    // end in "/"; "" and "/" come back unchanged.
    if (node_path.size() <= 1) return node_path;
    return node_path.substr(0, node_path.size() - 1);
}

MAIN_WINDOW::MAIN_WINDOW(QWidget* parent) : QWidget(parent) { initialize(); }

void MAIN_WINDOW::initialize() {
    // The layouts and widgets created here end up parented to the window through the layouts, so
    // Qt deletes them with it.
    big_container_ = new QVBoxLayout(this);
    main_container_ = new QHBoxLayout;
    lower_container_ = new QHBoxLayout;
    file_sort_button_ = new QPushButton(sort_button_text);
    cd_distribute_button_ = new QPushButton(distribute_button_text);
    root_directory_ = new QLineEdit(QStringLiteral("ALL"));
    root_directory_label_ = new QLabel(QStringLiteral("Root-Directory: "));

    for (QPushButton* b : {file_sort_button_, cd_distribute_button_}) {
        b->setMinimumSize(200, 50);
        // With a Fixed policy and a 200x50 minimum, the buttons keep their size.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        main_container_->addWidget(b);
    }
    root_directory_label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lower_container_->addWidget(root_directory_label_);
    lower_container_->addWidget(root_directory_, 1);
    big_container_->addLayout(main_container_);
    big_container_->addLayout(lower_container_);
    // Not resizable: the size follows from the content.
    big_container_->setSizeConstraint(QLayout::SetFixedSize);

    connect(file_sort_button_, &QPushButton::clicked, this, [this] { on_sort(); });
    connect(cd_distribute_button_, &QPushButton::clicked, this, [this] { on_distribute(); });

    setWindowTitle(window_title);
    // Only the title and close button are requested, so the window offers no minimize or maximize;
    // the last hint applies only on Windows.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

// The root is read each time a job starts, so edits made between jobs take effect.
std::string MAIN_WINDOW::root_text() const { return root_directory_->text().toStdString(); }

void MAIN_WINDOW::on_sort() {
    DIRECTORY_DIALOG chooser(this);
    chooser.set_only_leaf_directories(false);
    chooser.set_root_directory(root_text());
    chooser.exec();
    // Cancelling leaves input empty, and OK with an empty list gives no rows; both end the job
    // here.
    if (!chooser.input() || chooser.input()->empty()) return;

    {
        DISPLAY_FILES_DIALOG files(this);
        files.set_names(chooser.selected_files());
        files.exec();
    }

    MP3_SORT sorter(chooser.selected_files());
    sorter.sort();
    // Flushing makes the sorter's printed output appear before the next modal dialog blocks.
    std::cout.flush();

    DISPLAY_SORTED_DIALOG result(this);
    // The output may be absent; the result dialog then shows an empty top node.
    result.set_result(&sorter.sorted(), chooser.output());
    result.exec();
    // Both conditions are needed: without an output nothing is written, even after "Speichern".
    if (!chooser.output() || !result.is_save()) return;
    sorter.write_sorted(directory_of_node_path(*chooser.output()), true);
    std::cout.flush();
    // Failed files are gathered into a single dialog, which opens only if at least one file
    // failed.
    if (!sorter.unwritten().empty()) {
        DISPLAY_UNWRITTEN_DIALOG failed(this);
        failed.set_files(sorter.unwritten());
        failed.exec();
    }
}

void MAIN_WINDOW::on_distribute() {
    DIRECTORY_DIALOG chooser(this);
    chooser.set_only_leaf_directories(true);
    chooser.set_root_directory(root_text());
    chooser.exec();
    if (!chooser.input() || chooser.input()->empty()) return;

    std::vector<std::string> paths;
    // Each chosen node path loses its trailing "/" before planning.
    for (const auto& node_path : *chooser.input()) paths.push_back(directory_of_node_path(node_path));
    PATH_DISTRIBUTER planner(paths, cd_capacity);
    DISPLAY_DISTRIBUTED_DIALOG plan(this);
    plan.set_collection(&planner.distribute());
    plan.set_set_aside(planner.set_aside());
    plan.exec();
}

void MAIN_WINDOW::closeEvent(QCloseEvent* event) {
    event->accept();
    // Quitting ends the application's event loop, so closing this window ends the program.
    QCoreApplication::quit();
}

}  // namespace tunesift
