// Tunesift's main window: the two jobs as two large buttons and the root
// of the directory tree the chooser shows. Each job is a fixed sequence of
// modal dialogs.
#pragma once

#include <QWidget>
#include <string>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tunesift {

class MAIN_WINDOW : public QWidget {
public:
    static inline const QString sort_button_text = QStringLiteral("MP3s sortieren");
    static inline const QString distribute_button_text = QStringLiteral("Verzeichnisse auf CD verteilen");
    static inline const QString window_title = QStringLiteral("Tunesift");
    static constexpr double cd_capacity = 650.0;

    explicit MAIN_WINDOW(QWidget* parent = nullptr);

    void on_sort();
    void on_distribute();

    QPushButton* file_sort_button() const { return file_sort_button_; }
    QPushButton* cd_distribute_button() const { return cd_distribute_button_; }
    QLineEdit* root_directory() const { return root_directory_; }
    QLabel* root_directory_label() const { return root_directory_label_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initialize();
    std::string root_text() const;

    QVBoxLayout* big_container_ = nullptr;
    QHBoxLayout* main_container_ = nullptr;
    QHBoxLayout* lower_container_ = nullptr;
    QPushButton* file_sort_button_ = nullptr;
    QPushButton* cd_distribute_button_ = nullptr;
    QLineEdit* root_directory_ = nullptr;
    QLabel* root_directory_label_ = nullptr;
};

// The directory path of a node path: the trailing "/" dropped ("/" stays "/").
std::string directory_of_node_path(const std::string& node_path);

}  // namespace tunesift
