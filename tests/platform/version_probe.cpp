// An executable that carries a version block; the tests read the block back from its file.
int main() {
    return 0;
}
