// The program of a layer's link check (cmake/karvo.cmake): it is linked with
// the whole library of the layer and the libraries the layer uses, and never run.
int main() { return 0; }
